// The ComicInfo.xml reader, on the file an archive carries.
#include "fuzzsupport.h"

#include "library/comicinfoxmlreader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = TessaryFuzz::bytes(data, size);
    ComicInfo info;
    const ComicInfo untouched = info;
    const bool read = parseComicInfoXml(xml, info);
    if (xml.isEmpty())
        TESSARY_FUZZ_CHECK(!read && info == untouched);
    if (read) {
        // What the caller then stores: every imported field as text.
        for (const XmlImportedField &field : xmlImportedFields())
            (void)(info.*field.member).toString();
    }
    return 0;
}
