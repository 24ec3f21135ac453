#pragma once

#include <QIcon>

namespace orbex::forms {

// The pictures of the module's buttons: the tool bars of every window, the preview's page
// buttons and the small picture buttons beside fields.
enum class ToolPicture {
    Exit,      // a door with an arrow leaving it
    Print,     // a printer
    Preview,   // a screen
    Export,    // a sheet with an arrow going out
    Send,      // an envelope
    Find,      // a magnifier
    Details,   // a page of lines
    Chart,     // a bar chart
    Ok,        // a check mark
    Cancel,    // a cross
    Folder,    // an open folder
    FirstPage, // arrows with a bar at their tip
    PriorPage,
    NextPage,
    LastPage,
    SelectAll,  // a ticked box
    SelectNone, // an empty box
    InvertSelection,
};

// The picture drawn as vector shapes: painted straight onto the painter's device, or
// rendered for the device pixel ratio asked for, so it stays sharp at any screen scale.
// The same picture on every window, whatever the desktop theme offers.
QIcon toolIcon(ToolPicture picture);

} // namespace orbex::forms
