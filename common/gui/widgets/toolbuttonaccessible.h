#pragma once

// A screen reader's one action on a checkable tool button is "Toggle", and
// Qt's own accessible side carries it out with toggle(): the check state
// follows, but a button that stands for an action never triggers it, so
// every command connected to the action's trigger stays undone while the
// button says it was done. Once installed, "Toggle" on a tool button that
// has a default action is a click, which triggers the action once, as the
// pointer does; everything else stays as Qt's own interface has it.
// Installed once per process, before the buttons are first asked for; every
// call after the first does nothing.
void installToolButtonAccessibility();
