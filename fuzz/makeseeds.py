#!/usr/bin/env python3
"""Writes the generated seed inputs of every fuzz target into fuzz/corpus/.

Run it again after changing a seed; inputs kept from findings (files named
after what they found) are left alone. Needs 7zz for the 7z seeds.
"""
import bz2
import gzip
import io
import json
import lzma
import os
import shutil
import struct
import subprocess
import tarfile
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(ROOT, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


# --- ComicInfo.xml ----------------------------------------------------------

COMICINFO = """<?xml version="1.0" encoding="utf-8"?>
<ComicInfo xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Title>The Beginning</Title>
  <Series>Space Tales</Series>
  <Number>1</Number>
  <Count>12</Count>
  <Volume>2</Volume>
  <AlternateSeries>Tales</AlternateSeries>
  <AlternateNumber>7</AlternateNumber>
  <AlternateCount>9</AlternateCount>
  <StoryArc>Arc</StoryArc>
  <Summary>A summary &amp; more.</Summary>
  <Notes>Notes</Notes>
  <Year>1950</Year>
  <Month>4</Month>
  <Day>30</Day>
  <Writer>Ann Writer, Bob Writer</Writer>
  <Penciller>Pen</Penciller>
  <Inker>Ink</Inker>
  <Colorist>Col</Colorist>
  <Letterer>Let</Letterer>
  <CoverArtist>Cov</CoverArtist>
  <Editor>Ed</Editor>
  <Publisher>Pub</Publisher>
  <Imprint>Imp</Imprint>
  <Genre>Science Fiction</Genre>
  <Web>https://comicvine.gamespot.com/issue/4000-12345/</Web>
  <LanguageISO>en</LanguageISO>
  <Format>Series</Format>
  <AgeRating>Everyone</AgeRating>
  <BlackAndWhite>No</BlackAndWhite>
  <Manga>YesAndRightToLeft</Manga>
  <Characters>Hero, Villain</Characters>
  <Teams>Team</Teams>
  <Locations>Mars</Locations>
  <MainCharacterOrTeam>Hero</MainCharacterOrTeam>
  <SeriesGroup>Group</SeriesGroup>
  <Review>Good</Review>
  <Pages><Page Image="0" Type="FrontCover"/></Pages>
</ComicInfo>
"""


def comicinfo_seeds():
    t = "comicinfo_xml"
    write(t, "full.xml", COMICINFO)
    write(t, "minimal.xml", "<ComicInfo><Title>T</Title></ComicInfo>")
    write(t, "empty-root.xml", "<ComicInfo/>")
    write(t, "other-root.xml", "<Other><Title>T</Title></Other>")
    write(t, "nested-element.xml", "<ComicInfo><Title>a<b>c</b></Title><Series>S</Series></ComicInfo>")
    write(t, "bad-numbers.xml",
          "<ComicInfo><Count>x</Count><Year>99999999999</Year><Month>-1</Month><Manga>No</Manga>"
          "<BlackAndWhite>Yes</BlackAndWhite><Web>-</Web></ComicInfo>")
    write(t, "entities.xml",
          '<?xml version="1.0"?><!DOCTYPE ComicInfo [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">'
          '<!ENTITY ext SYSTEM "file:///etc/passwd">]><ComicInfo><Title>&b;&b;</Title><Notes>&ext;</Notes></ComicInfo>')
    write(t, "truncated.xml", COMICINFO[:300])
    write(t, "utf16.xml", '<?xml version="1.0" encoding="utf-16"?><ComicInfo><Title>T\u00e9</Title></ComicInfo>'
          .encode("utf-16"))


# --- EPUB package (entries in the fuzz target's text form) ------------------

CONTAINER = """<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>"""

OPF = """<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0">
  <metadata><meta name="cover" content="img1"/></metadata>
  <manifest>
    <item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
    <item id="p1" href="pages/p1.xhtml" media-type="application/xhtml+xml"/>
    <item id="p2" href="pages/p2.svg" media-type="image/svg+xml"/>
    <item id="img1" href="images/1.png" media-type="image/png" properties="cover-image"/>
    <item id="img2" href="images/2.jpg" media-type="image/jpeg"/>
  </manifest>
  <spine><itemref idref="nav"/><itemref idref="p1"/><itemref idref="p2"/><itemref idref="img2"/>
  <itemref idref="img1" linear="no"/></spine>
</package>"""

PAGE = """<?xml version="1.0"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Page&nbsp;1</title><style>p{}</style></head>
<body><div style="display: none">hidden text that is long enough to count as text</div>
<img src="../images/1.png" alt=""/></body></html>"""

SVG_PAGE = """<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
<image xlink:href="../images/2.jpg"/></svg>"""


def entries(items):
    return "".join("--- %s\n%s\n" % (name, content) for name, content in items)


def epub_seeds():
    t = "epub_package"
    pages = [("mimetype", "application/epub+zip"), ("META-INF/container.xml", CONTAINER),
             ("OEBPS/content.opf", OPF), ("OEBPS/nav.xhtml", "<html/>"), ("OEBPS/pages/p1.xhtml", PAGE),
             ("OEBPS/pages/p2.svg", SVG_PAGE), ("OEBPS/images/1.png", "\x89PNG"),
             ("OEBPS/images/2.jpg", "\xff\xd8")]
    write(t, "image-pages.txt", entries(pages))
    write(t, "text-page.txt", entries(pages[:4] + [("OEBPS/pages/p1.xhtml",
          "<html><body><p>" + "words " * 20 + "</p><img src='../images/1.png'/></body></html>")] + pages[5:]))
    write(t, "no-container.txt", entries([("OEBPS/content.opf", OPF)]))
    write(t, "outside-paths.txt", entries([
        ("META-INF/container.xml", CONTAINER.replace("OEBPS/content.opf", "/../x/../../content.opf")),
        ("content.opf", OPF.replace("pages/p1.xhtml", "../../p1.xhtml").replace("images/1.png", "http://x/1.png")),
        ("./OEBPS\\pages/../pages/p1.xhtml", PAGE)]))
    write(t, "untyped-rootfile.txt", entries([
        ("META-INF/container.xml", '<container><rootfiles><rootfile full-path="a%20b.opf"/></rootfiles></container>'),
        ("a b.opf", '<package><manifest><item id="i" href="i.png" media-type="image/png"/></manifest>'
                    '<spine><itemref idref="i"/><itemref idref="missing"/></spine></package>'),
        ("i.png", "")]))


# --- Archives ---------------------------------------------------------------

PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d4944415478da63f8cfc0f01f0005000200a0b2c1e90000000049454e44ae426082")


def zip_bytes(files, method=zipfile.ZIP_STORED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in files:
            # A fixed date keeps the seeds the same from run to run.
            z.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), data, compress_type=method)
    return buffer.getvalue()


def tar_bytes(files):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, data in files:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mtime = 1577836800
            tar.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def rar4_bytes(files, solid):
    """A RAR 4 archive of stored files; solid sets the flags that libarchive refuses."""
    def block(kind, flags, fields):
        rest = struct.pack("<BHH", kind, flags, 7 + len(fields)) + fields
        return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest
    out = b"Rar!\x1a\x07\x00" + block(0x73, 0x0008 if solid else 0, b"\x00" * 6)
    for index, (name, data) in enumerate(files):
        encoded = name.encode()
        flags = 0x8000 | (0x0010 if solid and index else 0)
        fields = struct.pack("<IIBIIBBHI", len(data), len(data), 2, zlib.crc32(data), 0x5A210000, 29, 0x30,
                             len(encoded), 0x20) + encoded
        out += block(0x74, flags, fields) + data
    return out + bytes.fromhex("c43d7b00400700")


def archive_seeds():
    t = "archive"
    pages = [("01.png", PNG), ("sub/02.png", PNG), ("ComicInfo.xml", b"<ComicInfo><Title>T</Title></ComicInfo>")]
    write(t, "stored.zip", zip_bytes(pages))
    write(t, "deflated.zip", zip_bytes(pages, zipfile.ZIP_DEFLATED))
    write(t, "truncated.zip", zip_bytes(pages, zipfile.ZIP_DEFLATED)[:200])
    write(t, "pages.tar", tar_bytes(pages)[:3072])
    epub = [("mimetype", b"application/epub+zip"), ("META-INF/container.xml", CONTAINER.encode()),
            ("OEBPS/content.opf", OPF.encode()), ("OEBPS/pages/p1.xhtml", PAGE.encode()),
            ("OEBPS/pages/p2.svg", SVG_PAGE.encode()), ("OEBPS/images/1.png", PNG), ("OEBPS/images/2.jpg", PNG)]
    write(t, "book.epub", zip_bytes(epub, zipfile.ZIP_DEFLATED))
    write(t, "rar4-signature.bin", b"Rar!\x1a\x07\x00" + b"\x00" * 40)
    write(t, "solid-stored.rar", rar4_bytes(pages, solid=True))
    tar = tar_bytes(pages)
    for label, compress in (("gz", lambda b: gzip.compress(b, mtime=0)), ("xz", lzma.compress), ("bz2", bz2.compress)):
        write(t, "pages.tar." + label, compress(tar))
    write(t, "rar5-signature.bin", b"Rar!\x1a\x07\x01\x00" + b"\x00" * 40)
    seven = shutil.which("7zz")
    if seven:
        with tempfile.TemporaryDirectory() as work:
            for name, data in pages:
                path = os.path.join(work, "in", name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
                os.utime(path, (1577836800, 1577836800))
            os.utime(os.path.join(work, "in", "sub"), (1577836800, 1577836800))
            # Entries long enough to be packed rather than stored.
            for name in ("01.png", "sub/02.png"):
                path = os.path.join(work, "in64", name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(PNG * 30)
                os.utime(path, (1577836800, 1577836800))
            os.utime(os.path.join(work, "in64", "sub"), (1577836800, 1577836800))
            out = os.path.join(work, "deflate64.zip")
            subprocess.run([seven, "a", "-bso0", "-bsp0", "-tzip", "-mm=Deflate64", out, "."],
                           cwd=os.path.join(work, "in64"), check=True)
            with open(out, "rb") as f:
                write(t, "deflate64.zip", f.read())
            for label, options in (("lzma", ["-m0=lzma"]), ("copy", ["-m0=copy"])):
                out = os.path.join(work, label + ".7z")
                subprocess.run([seven, "a", "-bso0", "-bsp0", *options, out, "."], cwd=os.path.join(work, "in"),
                               check=True)
                with open(out, "rb") as f:
                    write(t, label + ".7z", f.read())


# --- HTTP requests (first byte: limits and read size, see the target) -------

def http(control, text):
    return bytes([control]) + text.encode("latin-1")


def http_seeds():
    t = "http_request"
    write(t, "get.bin", http(0, "GET /library/1/comic/2/page/0?x=1&y=a%20b+c HTTP/1.1\r\nHost: h\r\n"
                                 "Cookie: a=1; b=\"2\"; =3\r\n\r\n"))
    write(t, "pipelined.bin", http(4 * 7, "GET / HTTP/1.1\r\nHost: h\r\n\r\n\r\nGET /b?%zz HTTP/1.0\r\n\r\n"))
    write(t, "form-post.bin", http(1, "POST /login HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded"
                                      "\r\nContent-Length: 17\r\n\r\nuser=a&pass=%41+b"))
    write(t, "chunked.bin", http(4 * 3, "POST /sync HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                         "5\r\nhello\r\n0;x=y\r\nTrailer: t\r\n\r\n"))
    write(t, "expect.bin", http(2, "PUT /x HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 300\r\n\r\n" + "x" * 300))
    write(t, "bad-coding.bin", http(0, "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\nContent-Length: 3\r\n\r\nabc"))
    write(t, "multipart.bin", http(3, "POST /upload HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                      "Content-Length: 40\r\n\r\n--b\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b--"))


# --- Themes -----------------------------------------------------------------

def theme_seeds():
    t = "theme_json"
    source = os.path.join(ROOT, "..", "resources", "themes", "builtin_dark.json")
    with open(source, encoding="utf-8") as f:
        theme = json.load(f)
    write(t, "builtin-dark.json", json.dumps(theme, separators=(",", ":")))
    theme["meta"]["id"] = "../../escape"
    write(t, "odd-id.json", json.dumps(theme, separators=(",", ":")))
    write(t, "wrong-types.json", json.dumps({"meta": {"id": 5, "variant": []}, "comicFlow": [1, 2],
                                             "contentSplitter": {"verticalHandleWidth": "x",
                                                                 "horizontalHandleHeight": -2147483648}}))
    write(t, "minimal.json", '{"meta":{"id":"user/00000000-0000-0000-0000-000000000000"}}')


# --- QDataStream records (Qt 6.4 stream format, big-endian) -----------------

def qstring(text):
    if text is None:
        return struct.pack(">I", 0xFFFFFFFF)
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def variant(type_id, payload=b"", null=False):
    return struct.pack(">IB", type_id, 1 if null else 0) + payload


QINT, QLONGLONG, QBOOL, QDOUBLE, QSTRING, QSTRINGLIST, QBYTEARRAY = 2, 4, 1, 6, 10, 11, 12


def comic_info(values):
    head = struct.pack(">Q??", 7, True, False) + qstring("da39a3ee5e6b4b0d3255bfef95601890afd807091234")
    head += struct.pack(">??8i", True, False, 3, 2, -1, -1, -1, -1, -1, -1)
    return head + b"".join(values)


def record_values(qt4):
    """The 51 variants of a ComicInfo record; Qt 4.8 streams follow an invalid
    variant with a null string, and number the extra core types from 128."""
    text = variant(QSTRING, qstring("Title"))
    number = variant(QINT, struct.pack(">i", 12))
    none = variant(0, qstring(None), null=True) if qt4 else variant(0)
    short = variant(130 if qt4 else 33, struct.pack(">h", 3))
    return [text, number, number] + [text] * 23 + [variant(QLONGLONG, struct.pack(">q", 1700000000)),
            variant(QDOUBLE, struct.pack(">d", 0.65)), variant(QSTRING, qstring("100x150")), none, number,
            none, short] + [text] * 13 + [variant(QSTRING, qstring("{}")), none, none,
            variant(QBOOL, b"\x01"), variant(QSTRING, qstring(None), null=True)]


def comic_db(info):
    return struct.pack(">Q", 9) + qstring("file.cbz") + struct.pack(">Q", 1) + qstring("/a/file.cbz") + b"\x01" + info


def record_seeds():
    """First byte: bit 0 ComicDB (else ComicInfo), bit 1 the Qt 4.8 stream."""
    t = "record_stream"
    for qt4, label in ((False, ""), (True, "qt48-")):
        values = record_values(qt4)
        info = comic_info(values)
        flag = 2 if qt4 else 0
        write(t, label + "comicinfo.bin", bytes([flag]) + info)
        write(t, label + "comicdb.bin", bytes([flag | 1]) + comic_db(info))
        write(t, label + "comicinfo-short.bin", bytes([flag]) + info[:120])
        write(t, label + "comicinfo-list-variant.bin", bytes([flag]) + comic_info(
            [variant(QSTRINGLIST, struct.pack(">I", 2) + qstring("a") + qstring("b"))] + values[1:]))
    # The local socket carries Qt 4.8 streams.
    return comic_db(comic_info(record_values(True)))


# --- Local socket frames (length, then the request body) --------------------

def frame(body):
    return struct.pack(">i", len(body)) + body


def socket_seeds(comic):
    t = "local_socket_frame"
    # First byte: 1 = the rest is a body the target frames, 0 = sent as it is.
    info_request = b"\x00" + struct.pack(">QBQQ", 0, 1, 5, 6) + comic
    write(t, "comic-info.bin", b"\x01" + info_request)
    write(t, "comic-info-folder.bin", b"\x01" + b"\x00" + struct.pack(">QBQQ", 2**40, 0, 5, 6) + comic)
    write(t, "update.bin", b"\x01" + b"\x01" + struct.pack(">Q", 0) + comic)
    write(t, "update-next.bin", b"\x01" + b"\x01" + struct.pack(">Q", 3) + comic + struct.pack(">Q", 10))
    write(t, "unknown-type.bin", b"\x01" + b"\x07abc")
    write(t, "empty-body.bin", b"\x01")
    write(t, "raw-comic-info.bin", b"\x00" + frame(info_request))
    write(t, "raw-cut-short.bin", b"\x00" + frame(info_request)[:60])
    write(t, "raw-negative-length.bin", b"\x00" + struct.pack(">i", -5) + b"\x00")
    write(t, "raw-too-long.bin", b"\x00" + struct.pack(">i", 16 * 1024 * 1024 + 1))
    write(t, "raw-short-prefix.bin", b"\x00\x00\x00")


# --- The libraries list value (Qt 6.0 stream format) ------------------------

def library_seeds():
    t = "library_list"
    uuid = bytes(range(16))
    current = struct.pack(">I", 2)
    current += qstring("Comics") + qstring("/home/u/Comics") + struct.pack(">i", 0) + uuid
    current += qstring("Manga") + qstring("/home/u/Manga") + struct.pack(">i", 1) + uuid[::-1]
    write(t, "current.bin", current)
    legacy = struct.pack(">I", 1) + qstring("Comics") + struct.pack(">i", 3) + qstring("/home/u/Comics")
    write(t, "legacy.bin", legacy)
    write(t, "extended-count.bin", struct.pack(">IQ", 0xFFFFFFFE, 1) + qstring(None) + qstring("") +
          struct.pack(">i", -1) + uuid)
    write(t, "negative-count.bin", struct.pack(">I", 0xFFFFFFFF))


# --- API v2 reading-app bodies (first byte: handler, item, library) --------

def api_seeds():
    t = "api_sync_update"
    a = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1234"
    b = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb5678"
    # handler 0: sync
    write(t, "sync-id-form.bin", b"\x00" + ("@lib\t1\t%s\t5\t3\t1700000000\t1\n@lib\t2\t%s\t1\t0\t0\t0\t1700000001\t"
                                            "{\"brightness\":10}\n" % (a, b)).encode())
    write(t, "sync-uuid-form.bin", b"\x00" + ("u\t@uuid\t1\t%s\t7\t4\t1700000000\t1\t0\t1700000002\t{}\n"
                                              "u\t{00000000-0000-0000-0000-000000000000}\t2\t%s\t1\t1\t1\t1\t1\n" % (a, b)).encode())
    write(t, "sync-hash-form.bin", b"\x00" + ("unknown\tx\t%s\t9\t2\t4294967296\t-\t1\t[]\n\n\t\t\n" % a).encode())
    # handler 1: comic update, item 0 and 1
    write(t, "update-page.bin", b"\x01" + b"currentPage:4")
    write(t, "update-next-filters.bin", b"\x05" + b"currentPage:2\n1\n1700000003\t{\"contrast\":5}")
    write(t, "update-other-library.bin", b"\x11" + b"currentPage:x\n\n\t")
    # handler 2: item update, comic 0 and folder (item 2)
    write(t, "item-comic.bin", b"\x02" + b'{"read":true,"file_type":2}')
    write(t, "item-folder.bin", b"\x2a" + b'{"finished":true,"completed":false,"file_type":0}')
    write(t, "item-bad.bin", b"\x02" + b'{"read":"yes","other":1}')


# --- Comics through cover extraction and page loading ------------------------

JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010101006400640000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
    "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112"
    "121815182f1a1a2f63423842636363636363636363636363636363636363636363636363636363636363636363636363"
    "6363636363636363636363636363ffc00011080008000803012200021101031101ffc4001f0000010501010101010100"
    "000000000000000102030405060708090a0bffc400b5100002010303020403050504040000017d010203000411051221"
    "31410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a"
    "434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899"
    "9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1"
    "f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b51100"
    "020102040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f015"
    "6272d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a63646566676869"
    "6a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4"
    "c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00d0"
    "a28a2981ffd9")


def jpeg_claiming(width, height):
    """The 8 x 8 JPEG above with a frame header that claims width x height."""
    frame = JPEG.index(b"\xff\xc0")
    return JPEG[:frame + 5] + struct.pack(">HH", height, width) + JPEG[frame + 9:]


def comic_seeds():
    t = "comic_pages"
    info = b"<ComicInfo><Title>T</Title><Number>1</Number></ComicInfo>"
    write(t, "two-pages.cbz", zip_bytes([("01.jpg", JPEG), ("02.png", PNG), ("ComicInfo.xml", info)]))
    write(t, "deflated.cbz", zip_bytes([("a/01.jpg", JPEG), ("a/02.jpg", JPEG)], zipfile.ZIP_DEFLATED))
    # Headers that claim gigapixels from a few hundred bytes: refused, never
    # decoded, whether as the cover or as a page with a bookmark preview.
    write(t, "forged-cover.cbz", zip_bytes([("01.jpg", jpeg_claiming(65500, 65500)), ("02.jpg", JPEG)]))
    write(t, "forged-page.cbz", zip_bytes([("01.jpg", JPEG), ("02.jpg", jpeg_claiming(20000, 20000))]))
    write(t, "forged-just-above.cbz", zip_bytes([("01.jpg", jpeg_claiming(16385, 16384))]))
    write(t, "tar.cbt", tar_bytes([("01.jpg", JPEG), ("02.png", PNG)]))


# --- Whole requests through the mapper and the controllers --------------------

def request(method, target, headers=(), body=b""):
    lines = ["%s %s HTTP/1.1" % (method, target), "Host: 127.0.0.1"] + list(headers)
    if body:
        lines.append("Content-Length: %d" % len(body))
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def route_seeds():
    t = "api_routes"
    client = ["X-Request-Id: fuzz"]
    write(t, "version.http", request("GET", "/v2/version"))
    write(t, "libraries.http", request("GET", "/v2/libraries", client))
    write(t, "comic-then-pages.http", request("GET", "/v2/library/@lib/comic/1", client)
          + request("GET", "/v2/library/@lib/comic/1/page/0", client)
          + request("GET", "/v2/library/@lib/comic/1/page/1", client)
          + request("GET", "/v2/library/@lib/comic/2/page/0", client))
    write(t, "remote.http", request("GET", "/v2/library/@lib/comic/2/remote", client)
          + request("GET", "/v2/library/@lib/comic/2/page/0/remote", client))
    write(t, "reading-list.http", request("GET", "/v2/library/@lib/reading_list/1/comic/1/remote", client))
    write(t, "folders.http", request("GET", "/v2/library/@lib/folder/1", client)
          + request("GET", "/v2/library/@lib/folder/1/info", client)
          + request("GET", "/v2/library/@lib/folder/2/info", client))
    write(t, "v3.http", request("GET", "/v3/library/@lib/folder/1/content", client)
          + request("GET", "/v3/library/@lib/folder/1/info", client)
          + request("GET", "/v3/library/@lib/recent?days=3", client)
          + request("GET", "/v3/library/@lib/reading_lists", client)
          + request("GET", "/v3/library/@lib/tags", client))
    write(t, "search.http", request("POST", "/v2/library/@lib/search", client, b'{"query":"title:T"}'))
    write(t, "bad-ids.http", request("GET", "/v2/library/@lib/comic/99999999999999999999999", client)
          + request("GET", "/v2/library/999/folder/1", client)
          + request("GET", "/v3/library/@lib/folder/18446744073709551615/info", client))
    write(t, "webui.http", request("GET", "/webui") + request("GET", "/webui/library/@lib"))


# --- Search text ------------------------------------------------------------

def search_seeds():
    t = "search_query"
    for i, text in enumerate([
        "batman",
        "series:\"Space Tales\" and number>=2",
        "(writer:moore or writer=\"alan moore\") not read:true",
        "title==Watchmen added<7 rating>3",
        "not (a or (b and (c or not d)))",
        "year:1986 tags:\u00e9t\u00e9 \"quoted words\"",
        "((((((((((((a))))))))))))",
        "a:b:c ::: = == < > <= >= )(",
    ]):
        write(t, "query-%d.txt" % i, text)


if __name__ == "__main__":
    comicinfo_seeds()
    epub_seeds()
    archive_seeds()
    http_seeds()
    theme_seeds()
    socket_seeds(record_seeds())
    library_seeds()
    search_seeds()
    api_seeds()
    comic_seeds()
    route_seeds()
