#pragma once

#include <QByteArray>
#include <QMap>
#include <QVariant>

#include <memory>

// A browser's cookie session of the HTTP kit: an id and named values.
// Copies share one record; every member locks it, so copies may be used on
// several handler threads at once. A default-made session is null.
class HttpSession
{
public:
    HttpSession() = default;
    // A new session with a fresh random id.
    static HttpSession create();

    bool isNull() const { return !d; }
    QByteArray getId() const;

    void set(const QByteArray &key, const QVariant &value);
    void remove(const QByteArray &key);
    QVariant get(const QByteArray &key) const;
    bool contains(const QByteArray &key) const;
    QMap<QByteArray, QVariant> getAll() const;

    // Milliseconds since the epoch of the last use through the store.
    qint64 getLastAccess() const;
    void setLastAccess();

    friend bool operator==(const HttpSession &a, const HttpSession &b) { return a.d == b.d; }

private:
    struct Data;
    std::shared_ptr<Data> d;
};
