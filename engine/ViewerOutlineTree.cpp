#include "engine/ViewerOutlineTree.h"

#include <algorithm>
#include <vector>

#include "engine/Page.h"

namespace orbex::engine {

namespace {
// A node's page is its Qt::UserRole; where its group starts on the page (mm), this.
constexpr int kOutlineYRole = Qt::UserRole + 1;
} // namespace

OutlineTree::OutlineTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("outline"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    const auto choose = [this](QTreeWidgetItem* item) {
        emit nodeChosen(item->data(0, Qt::UserRole).toInt(),
                        item->data(0, kOutlineYRole).toDouble());
    };
    connect(this, &QTreeWidget::itemActivated, this, choose);
    connect(this, &QTreeWidget::itemClicked, this, choose);
}

void OutlineTree::clearPages()
{
    clear();
    m_pages = 0;
}

void OutlineTree::catchUp(const Document& doc, int shownPage)
{
    QList<QTreeWidgetItem*> nodes;
    for (int n = m_pages + 1; n <= doc.pageCount(); ++n) {
        const Page* page = doc.page(n);
        auto* node = new QTreeWidgetItem({QStringLiteral("Página %1").arg(n)});
        node->setData(0, Qt::UserRole, n);
        std::vector<QTreeWidgetItem*> parents{node};
        for (const OutlineEntry& entry : page->outline) {
            const int level = std::max(1, entry.level);
            while (int(parents.size()) > level)
                parents.pop_back();
            auto* child = new QTreeWidgetItem(parents.back(), {entry.title});
            child->setData(0, Qt::UserRole, n);
            child->setData(0, kOutlineYRole, double(entry.y));
            parents.push_back(child);
        }
        nodes.append(node);
        m_pages = n;
    }
    // Added in one go: the tree lays itself out once, not once per page.
    if (!nodes.isEmpty()) {
        addTopLevelItems(nodes);
        markPage(shownPage);
    }
}

void OutlineTree::markPage(int page)
{
    QTreeWidgetItem* node = topLevelItem(page - 1);
    if (!node)
        return;
    // A lot of the page shown, chosen in the outline, stays marked.
    const QTreeWidgetItem* current = currentItem();
    if (current && current->data(0, Qt::UserRole).toInt() == page)
        return;
    setCurrentItem(node);
    scrollToItem(node);
}

} // namespace orbex::engine
