#pragma once

#include <QString>
#include <QStringList>

class TessaryHttpServer;

// The headless server's banner: where the server can be reached, the QR code
// of that address drawn with half blocks, and how many other addresses the
// host has. Logged at info level (the warning when the host has no global
// address). Reads the host's interfaces.
void printRunningBanner(const TessaryHttpServer &server);

// The lines of the QR code of text (its 8-bit local encoding, error
// correction low), two module rows a line, with a margin of four rows and
// five columns; dark modules are blank and light ones filled, for light text
// on a dark terminal. Empty when the text does not fit in a QR code.
QStringList qrCodeHalfBlockLines(const QString &text);
