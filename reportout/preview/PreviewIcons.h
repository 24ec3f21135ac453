#pragma once

#include <QIcon>

namespace orbex::reportout {

// The pictures of the preview's tool bar.
enum class PreviewPicture { Exit, Print, FirstPage, PriorPage, NextPage, LastPage };

// The desktop theme's picture where the theme has one; otherwise a picture drawn here as
// vector shapes, sharp at any screen scale.
QIcon previewIcon(PreviewPicture picture);

// The picture drawn here, whatever the theme has (tests and screenshots compare with it).
QIcon drawnPreviewIcon(PreviewPicture picture);

} // namespace orbex::reportout
