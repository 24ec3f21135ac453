#pragma once

#include <QByteArray>

namespace orbex::engine {

// Qt embeds font subsets in its PDFs and tags the descriptor's FontName ("QNAAAA+Name"), but
// leaves the font's BaseFont untagged, so readers take the subset for a whole font. This
// tags every such BaseFont the same way and moves the cross-reference offsets to match.
// Returns false (and leaves pdf untouched) when the file is not laid out as expected.
bool tagSubsetFonts(QByteArray& pdf);

} // namespace orbex::engine
