#pragma once

#include <QString>

namespace Tessary {

enum LabelColors { red = 1, orange, yellow, green, cyan, blue, violet, purple, pink, white, light, dark };

} // namespace Tessary

// The word stored for a label colour and used to pick its icon; empty for a
// value outside the enum.
QString labelColorName(Tessary::LabelColors color);
