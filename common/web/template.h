#pragma once

#include <QString>

// A page text with markers, filled in place: "{name}" for a value,
// "{if name}" / "{ifnot name}" ... "{else name}" ... "{end name}" for a
// condition and "{loop name}" ... "{else name}" ... "{end name}" for a
// repeated block whose rows are written "{name.field}" and filled afterwards
// as "{name0.field}", "{name1.field}", ...
//
// The engine only replaces text: values are inserted as given. Callers pass
// outside text through htmlEscapedValue(), which also keeps the text from
// forming markers of its own.
//
// A value owned by one request handler on one thread; no shared state.
class Template : public QString
{
public:
    Template(const QString &text, const QString &templateName);

    QString templateName() const { return m_templateName; }
    // Whether a name with no marker in the text is logged (off at first).
    void setWarningsEnabled(bool enabled) { m_warningsEnabled = enabled; }

    // Replaces every "{name}" by value; a value that holds the marker is not
    // expanded again. Returns the number of markers replaced.
    int substitute(const QString &name, const QString &value);
    // Resolves the if and then the ifnot blocks of the name. Returns the
    // number of blocks resolved.
    int resolveCondition(const QString &name, bool value);
    // Repeats the body of every loop block of the name, renumbering its row
    // markers; below one repetition the else part stands instead. Returns
    // the number of blocks expanded.
    int expandLoop(const QString &name, int repetitions);

private:
    // A block start without its end marker is logged and left in the text;
    // the search goes on after it.
    int resolveConditionPass(const QString &start, const QString &elseMarker, const QString &end, bool inverted,
                             bool value);

    QString m_templateName;
    bool m_warningsEnabled = false;
};

// text safe for an HTML element or a quoted attribute value, and unable to
// form a template marker: "&", "<", ">", the quotes and the braces become
// character references.
QString htmlEscapedValue(const QString &text);
