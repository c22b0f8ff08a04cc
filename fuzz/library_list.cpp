// The libraries list stored value reader, on the bytes of the settings key:
// both the current and the older form. What reads back in the current form
// must survive being written and read again unchanged.
#include "fuzzsupport.h"

#include "library/librarylistformat.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value = TessaryFuzz::bytes(data, size);

    const QList<LibraryEntry> libraries = LibraryListFormat::decode(value);
    if (!libraries.isEmpty())
        TESSARY_FUZZ_CHECK(LibraryListFormat::decode(LibraryListFormat::encode(libraries)) == libraries);

    const QMap<QString, LibraryListFormat::LegacyEntry> legacy = LibraryListFormat::decodeLegacy(value);
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
        (void)it->path.size();
    return 0;
}
