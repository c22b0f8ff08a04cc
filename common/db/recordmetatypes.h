#pragma once

// Registers the library records under their names ("ComicDB", "Folder",
// "DescriptiveComicMetadata", "Tessary::FileType", ...) for queued signals
// and QVariant look-ups by name. "ComicDB" streams with the record operators.
// Call once at start-up, before records cross threads; repeating is harmless.
void registerLibraryRecordMetaTypes();
