#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <QTreeWidget>

namespace orbex::engine {

struct Document;

// The outline of the side panel ("Estrutura"): a node per page, under it a node per group
// starting there. Nodes are added as pages are laid out; choosing one asks for its page.
class OutlineTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit OutlineTree(QWidget* parent);

    // Forgets every node, for a new document.
    void clearPages();
    // Adds the nodes of the pages of `doc` laid out since the last call and marks `shownPage`.
    void catchUp(const Document& doc, int shownPage);
    // Marks the node of the page shown, unless a group node of that page is marked already.
    void markPage(int page);

signals:
    // A page node shows the top of its page (yMm 0), a group its header at the top of the view.
    void nodeChosen(int page, double yMm);

private:
    int m_pages = 0; // pages with a node
};

} // namespace orbex::engine
