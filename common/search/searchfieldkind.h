#pragma once

// How a search field is stored, which decides how a term on it becomes SQL
// and how its value is bound. The numbers are stable: the search help and
// the field tables refer to them.
enum class SearchFieldKind : int {
    Unlisted = 0, // a name in no list of the field map
    Integer = 1, // numeric column of comic_info
    Text = 2, // text column of comic_info
    Boolean = 3, // boolean column of comic_info
    Days = 4, // time column of comic_info, searched by age in days
    FolderDays = 5, // time column of folder, searched by age in days
    FolderName = 6, // the name of the comic's folder
    FolderBoolean = 7, // boolean column of folder
    FileName = 8, // the comic's file name
    ReadingFormat = 9, // comic_info.type, a Tessary::FileType
    FolderReadingFormat = 10, // folder.type, a Tessary::FileType
};
