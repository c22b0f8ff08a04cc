#pragma once

#include <QList>
#include <QString>

// The searchable fields as the search help presents them: one row per field
// with its label, description, value-type text, example, kind, help section
// and scope. Built once, on first use, in the language installed then.
class SearchFieldRegistry
{
public:
    struct Field
    {
        // name and example are Latin-1, label is UTF-8 and not translated;
        // description and the value-type text of kind are translated in the
        // context "SearchFieldRegistry".
        Field(const char *name, const char *label, const char *description, const char *example, int kind, int group,
              int scope);

        QString name;
        QString label;
        QString description;
        QString valueType;
        QString example;
        int kind = 0; // a SearchFieldKind
        int group = 0; // section of the search help, see groupTitle()
        int scope = 0; // 0 a comic field, 1 a folder field, 2 both
    };

    // The 49 fields in the order of the search help; the same list on every call.
    static const QList<Field> &fields();

    // The translated value-type text of a SearchFieldKind; empty for 0 and
    // for kinds above 10.
    static QString valueTypeText(int kind);
    // The translated section title of a help group 0-5; empty otherwise.
    static QString groupTitle(int group);
};
