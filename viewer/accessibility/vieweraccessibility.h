#pragma once

// The accessible sides of the viewer's own widgets, as assistive tools
// should meet them: the page view lists what floats over the page, the main
// window leaves out its hidden popups, a tool bar is named without its
// mnemonic. Installed once per process; every call after the first does
// nothing.
namespace Tessary {

void installViewerAccessibility();

} // namespace Tessary
