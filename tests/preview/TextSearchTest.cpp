// Finding text in laid-out pages, page by page, also in a document that is still growing.
#include "engine/TextSearch.h"

#include <array>

#include <gtest/gtest.h>

using orbex::engine::Document;
using orbex::engine::Page;
using orbex::engine::TextSearch;

namespace {

struct RunSpec
{
    float x;
    float y;
    const char* text;
};

std::unique_ptr<Page> makePage(int number, std::initializer_list<RunSpec> runs)
{
    auto page = std::make_unique<Page>();
    page->number = number;
    for (const RunSpec& r : runs)
        page->addText(r.x, r.y, 20, 0, QString::fromUtf8(r.text));
    return page;
}

// Three pages: a header line and two detail lines each, columns out of x order on purpose.
std::shared_ptr<Document> sampleDocument()
{
    auto doc = std::make_shared<Document>();
    doc->pages.push_back(makePage(1, {{10, 5, "Lote:"},
                                      {30, 5.2f, "L001"},
                                      {60, 12, "Peso"},
                                      {10, 12, "Pré-Etiqueta 7"},
                                      {10, 18, "peso peso"}}));
    doc->pages.push_back(makePage(2, {{10, 5, "Lote:"}, {30, 5, "L002"}, {10, 12, "nada"}}));
    doc->pages.push_back(makePage(3, {{10, 5, "PESO TOTAL"}, {10, 9, "ÇÃO ção"}}));
    return doc;
}

struct FindCase
{
    const char* name;
    const char* text;
    std::vector<std::array<int, 4>> hits; // page, run, start, length
};

class TextSearchCases : public ::testing::TestWithParam<FindCase>
{ };

TEST_P(TextSearchCases, FindsEveryHitInPageOrder)
{
    const FindCase& c = GetParam();
    TextSearch search;
    search.start(sampleDocument(), QString::fromUtf8(c.text));
    EXPECT_TRUE(search.searchAll());
    std::vector<std::array<int, 4>> found;
    for (const TextSearch::Hit& h : search.hits())
        found.push_back({h.page, h.run, h.start, h.length});
    EXPECT_EQ(found, c.hits);
    EXPECT_EQ(search.searchedPages(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSearchCases,
    ::testing::Values(
        FindCase{"IgnoresCase", "peso", {{1, 2, 0, 4}, {1, 4, 0, 4}, {1, 4, 5, 4}, {3, 0, 0, 4}}},
        FindCase{"AccentsAndTheirCase", "ção", {{3, 1, 0, 3}, {3, 1, 4, 3}}},
        FindCase{"WithinARun", "etiqueta 7", {{1, 3, 4, 10}}},
        FindCase{"NotAcrossRuns", "Lote: L001", {}},
        FindCase{"LongerThanAnyRun", "um texto mais longo que todos", {}},
        FindCase{"EmptyFindsNothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextSearch, SlicesSearchAtLeastOnePageAndFollowAGrowingDocument)
{
    auto doc = sampleDocument();
    TextSearch search;
    search.start(doc, QStringLiteral("lote"));
    // A deadline already passed still searches one page per call.
    EXPECT_FALSE(search.searchUntil(QDeadlineTimer(0)));
    EXPECT_EQ(search.searchedPages(), 1);
    EXPECT_EQ(search.hits().size(), 1u);
    EXPECT_FALSE(search.searchUntil(QDeadlineTimer(0)));
    EXPECT_TRUE(search.searchUntil(QDeadlineTimer(0)));
    EXPECT_TRUE(search.caughtUp());
    EXPECT_EQ(search.hits().size(), 2u);

    // A page laid out later is searched by the next call, the earlier ones not again.
    doc->pages.push_back(makePage(4, {{10, 5, "Lote:"}, {30, 5, "lote 4"}}));
    EXPECT_FALSE(search.caughtUp());
    EXPECT_TRUE(search.searchAll());
    ASSERT_EQ(search.hits().size(), 4u);
    EXPECT_EQ(search.hits()[2].page, 4);
    EXPECT_EQ(search.hits()[3].run, 1);
}

TEST(TextSearch, HitsOnAPage)
{
    TextSearch search;
    search.start(sampleDocument(), QStringLiteral("peso"));
    search.searchAll();
    const struct
    {
        int page;
        std::pair<int, int> range;
    } rows[] = {{1, {0, 3}}, {2, {3, 3}}, {3, {3, 4}}, {4, {4, 4}}, {0, {0, 0}}};
    for (const auto& r : rows)
        EXPECT_EQ(search.hitsOnPage(r.page), r.range) << r.page;
}

TEST(TextSearch, TheLineOfAHitIsItsBaselineLeftToRight)
{
    const auto doc = sampleDocument();
    const struct
    {
        TextSearch::Hit hit;
        const char* line;
    } rows[] = {
        {{1, 1, 0, 4}, "Lote:  L001"},          // a baseline a little apart still counts
        {{1, 2, 0, 4}, "Pré-Etiqueta 7  Peso"}, // left to right, not in run order
        {{1, 4, 5, 4}, "peso peso"},
        {{2, 2, 0, 4}, "nada"},
        {{9, 0, 0, 1}, ""},  // no such page
        {{1, 99, 0, 1}, ""}, // no such run
    };
    for (const auto& r : rows)
        EXPECT_EQ(TextSearch::lineText(*doc, r.hit), QString::fromUtf8(r.line)) << r.line;
}

TEST(TextSearch, ClearForgetsTheDocument)
{
    TextSearch search;
    search.start(sampleDocument(), QStringLiteral("peso"));
    search.searchAll();
    search.clear();
    EXPECT_TRUE(search.hits().empty());
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_EQ(search.document(), nullptr);
    EXPECT_TRUE(search.searchAll());
}

// One page with texts wrapped over two lines of their boxes, in a font whose lines are 4 mm
// apart: a lot number cut after a separator, a product name wrapped at a blank, and two
// texts of a column far more than a line apart.
std::shared_ptr<Document> wrappedDocument()
{
    auto doc = std::make_shared<Document>();
    orbex::engine::TextStyle style;
    style.heightMm = 4.0;
    style.ascentMm = 3.0;
    doc->styles.push_back(style);
    doc->pages.push_back(makePage(1, {{13.5f, 5, "151226-10108-"},
                                      {13.5f, 9, "001"},
                                      {60, 5, "4000 CORTE"},
                                      {60, 9, "BOVINO 7"},
                                      {100, 5, "12"},
                                      {100, 20, "34"}}));
    return doc;
}

struct WrappedCase
{
    const char* name;
    const char* text;
    // page, run, start, length, runs, spaced
    std::vector<std::array<int, 6>> hits;
    const char* line; // the hit list's line of the first hit (its own text whole)
    int matchStart;   // where the hit starts in it
};

class TextSearchWrapped : public ::testing::TestWithParam<WrappedCase>
{ };

TEST_P(TextSearchWrapped, FindsATextAcrossTheLinesItWasWrappedOver)
{
    const WrappedCase& c = GetParam();
    const auto doc = wrappedDocument();
    TextSearch search;
    search.start(doc, QString::fromUtf8(c.text));
    search.searchAll();
    std::vector<std::array<int, 6>> found;
    for (const TextSearch::Hit& h : search.hits())
        found.push_back({h.page, h.run, h.start, h.length, h.runs, int(h.spaced)});
    EXPECT_EQ(found, c.hits);
    if (!search.hits().empty()) {
        int start = -1;
        EXPECT_EQ(TextSearch::lineText(*doc, search.hits().front(), &start),
                  QString::fromUtf8(c.line));
        EXPECT_EQ(start, c.matchStart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSearchWrapped,
    ::testing::Values(WrappedCase{"LotNumberCutAfterASeparator",
                                  "151226-10108-001",
                                  {{1, 0, 0, 16, 2, 0}},
                                  "151226-10108-001  4000 CORTE  12",
                                  0},
                      WrappedCase{"PartOfItAcrossTheCut",
                                  "08-00",
                                  {{1, 0, 10, 5, 2, 0}},
                                  "151226-10108-001  4000 CORTE  12",
                                  10},
                      WrappedCase{
                          "WithinTheSecondLine", "001", {{1, 1, 0, 3, 1, 0}}, "001  BOVINO 7", 0},
                      WrappedCase{"WordsWrappedAtABlank",
                                  "corte bovino",
                                  {{1, 2, 5, 12, 2, 1}},
                                  "151226-10108-  4000 CORTE BOVINO 7  12",
                                  20},
                      WrappedCase{"TextsFarApartStayApart", "1234", {}, "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
