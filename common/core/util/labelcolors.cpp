/*
 * Turns a label colour into its stored word through a table that must keep the enum's order.
 */
#include "labelcolors.h"

QString labelColorName(Tessary::LabelColors color)
{
    static const char *const words[] = { "red",    "orange", "yellow", "green", "cyan",  "blue",
                                         "violet", "purple", "pink",   "white", "light", "dark" };
    // The enum starts at 1 and the table at 0.
    const int index = static_cast<int>(color) - 1;
    if (index < 0 || index >= static_cast<int>(std::size(words)))
        return {};
    return QString::fromLatin1(words[index]);
}
