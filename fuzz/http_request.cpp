// The HTTP kit's request parsing, on the bytes a client sends: the first
// byte picks the limits and how the rest is cut into the reads the
// connection would make; requests are taken one after another as pipelined.
#include "fuzzsupport.h"

#include "http/httprequest.h"
#include "http/httprequestparser.h"

namespace {

struct Limits
{
    qint64 request;
    qint64 multipart;
};

constexpr Limits limitTable[] = {
    { 16 * 1024 * 1024, 1024 * 1024 * 1024 }, // the listener's defaults
    { 1024, 4096 },
    { 100, 200 },
    { 65536, 512 },
};

void readRequest(const HttpRequest &request, const Limits &limits)
{
    TESSARY_FUZZ_CHECK(request.getBody().size() <= qMax(limits.request, limits.multipart));
    TESSARY_FUZZ_CHECK(request.getVersion() == "HTTP/1.1" || request.getVersion() == "HTTP/1.0");
    (void)request.getPath();
    (void)request.getHeader("Host");
    (void)request.getHeaders("cookie");
    for (auto it = request.getParameterMap().cbegin(); it != request.getParameterMap().cend(); ++it) {
        TESSARY_FUZZ_CHECK(!it.key().isEmpty());
        (void)request.getParameters(it.key());
    }
    for (auto it = request.getCookieMap().cbegin(); it != request.getCookieMap().cend(); ++it)
        TESSARY_FUZZ_CHECK(!it.key().isEmpty());
    TESSARY_FUZZ_CHECK(request.getHeaderMap().size() <= HttpRequestParser::headerLimit);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const Limits &limits = limitTable[data[0] & 3];
    // 0: everything in one read; otherwise reads of 1 to 63 bytes.
    const qsizetype step = data[0] >> 2;
    const QByteArray input = TessaryFuzz::bytes(data + 1, size - 1);

    const QByteArray decoded = HttpRequest::urlDecode(input);
    TESSARY_FUZZ_CHECK(decoded.size() <= input.size());

    HttpRequestParser parser(limits.request, limits.multipart);
    QByteArray buffer;
    qsizetype offset = 0;
    int requests = 0;
    for (;;) {
        if (offset < input.size()) {
            const qsizetype take = step == 0 ? input.size() - offset : qMin(step, input.size() - offset);
            buffer.append(input.constData() + offset, take);
            offset += take;
        } else if (buffer.isEmpty()) {
            break;
        }
        const qsizetype before = buffer.size();
        const HttpRequestParser::State state = parser.feed(buffer);
        TESSARY_FUZZ_CHECK(buffer.size() <= before);
        if (state == HttpRequestParser::State::Failed) {
            const int status = parser.errorStatus();
            TESSARY_FUZZ_CHECK(status == 400 || status == 413 || status == 431 || status == 501);
            break;
        }
        if (state == HttpRequestParser::State::Complete) {
            readRequest(parser.takeRequest(QHostAddress(QHostAddress::LocalHost)), limits);
            ++requests;
            continue;
        }
        // NeedMore or ContinueExpected: nothing left to give ends the connection.
        if (offset >= input.size() && buffer.size() == before)
            break;
    }
    (void)requests;
    return 0;
}
