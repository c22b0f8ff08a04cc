#pragma once

#include <QByteArray>
#include <QStringView>

// A JSON string as QJsonDocument writes it: ", \ and control characters
// escaped (\uXXXX in lower case where there is no short form), other text as
// UTF-8, a lone surrogate as \uXXXX. The one writer of JSON strings for the
// places that write JSON without a document: what they write must read back
// and compare equal to the library's own output. Pure.
void appendJsonString(QByteArray &out, QStringView text);
