#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

// The host's global addresses (in Qt's sense: private IPv4 ranges and
// unique-local IPv6 count, loopback and link-local do not) as text, those of
// the home-network range 192.168.0.0/16 first, each group in natural order.
// Reads the system's interfaces; no state, any thread.
QStringList globalIpAddresses();

// The same selection and order for a given list of addresses.
QStringList globalIpAddressTexts(const QList<QHostAddress> &addresses);
