// How long a supervisor waits for the R210 window, against the toolkit's own floor in the
// same run: Ex_F_RControleAmostra until the window is shown with its line list filled,
// divided by a bare Qt window with the same controls shown. Rounds alternate so that both
// see the same machine (it is shared and noisy).
//   QT_QPA_PLATFORM=offscreen build/bin/open_window_bench [rounds] [lines]
// Prints, for both, the median and the fastest round with their ratios, and the machine's
// load average at the end of the run; the goal is a ratio of at most 1.5, and each ratio
// is marked met or not. On a loaded machine a round is often pre-empted, which lengthens
// the medians; the fastest rounds show the cost itself. Neither figure alone is the answer:
// both are printed.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "module/Exports.h"
#include "server/Database.h"
#include "server/Session.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Shown: the window is exposed and its first paint has run.
void waitShown(QWidget* window)
{
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// The R210 window's controls, plain: the same font, a white tool bar of bold navy buttons
// with pictures, the line list, two date boxes with calendars, two number boxes, the
// product box, three picture buttons, navy bold descriptions and the sample modes.
// `icons`: the pictures, made once (the module keeps its pictures too).
QWidget* bareWindow(const QStringList& lines, const std::vector<QIcon>& icons)
{
    auto* w = new QDialog;
    w->setWindowTitle(QStringLiteral("R210 - Controle de Amostras Produção"));
    w->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    w->setFixedSize(588, 283);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(w);
    bar->setFixedHeight(37);
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    bar->setPalette(white);
    auto* buttons = new QHBoxLayout(bar);
    const char* captions[] = {"&Visualiza", "&Imprime", "E&xportar", "&Sair"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(bar);
        b->setText(QString::fromUtf8(captions[i]));
        b->setIcon(icons[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(75, 26);
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addWidget(bar);
    auto* area = new QWidget(w);
    layout->addWidget(area, 1);
    int y = 12;
    for (const char* caption : {"Linha Produção", "Data Produção", "Ordem Produção", "Ordem Venda",
                                "Produto", "Amostras"}) {
        auto* label = new QLabel(QString::fromUtf8(caption), area);
        label->setGeometry(0, y, 99, 21);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        y += 28;
    }
    auto* combo = new QComboBox(area);
    combo->setGeometry(104, 12, 353, 21);
    combo->addItems(lines);
    for (int i = 0; i < 2; ++i) {
        auto* date = new QDateEdit(QDate::currentDate(), area);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setGeometry(104 + 111 * i, 40, 105, 21);
    }
    QFont bold = w->font();
    bold.setBold(true);
    QPalette navy = w->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(area);
        edit->setGeometry(104, 68 + 28 * i, 81, 21);
        auto* button = new QToolButton(area);
        button->setGeometry(188, 67 + 28 * i, 23, 23);
        button->setAutoRaise(true);
        button->setIcon(icons[0]);
        auto* text = new QLabel(QStringLiteral("<Todas>"), area);
        text->setGeometry(216, 68 + 28 * i, 240, 21);
        text->setFont(bold);
        text->setPalette(navy);
    }
    (new QRadioButton(QStringLiteral("Sorteadas"), area))->setGeometry(104, 154, 90, 21);
    (new QRadioButton(QStringLiteral("Sorteadas sem Apontamento Coleta"), area))
        ->setGeometry(200, 154, 260, 21);
    return w;
}

QWidget* r210Window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RControleAmostra") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 31);
    const int lineCount = argc > 2 ? std::atoi(argv[2]) : 12;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv); // the host's application, as at a plant

    const auto dir = std::filesystem::temp_directory_path()
                     / ("orbex_open_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "orbex.db").string();
    orbex::server::createDatabase(file, std::nullopt);
    orbex::server::SessionOptions options;
    options.user = "TESTE";
    auto session = orbex::server::Session::open(file, options);
    session->execute("insert into orbex_fis.empresa (codigo_empresa, razao_social) "
                     "values (1, 'Empresa Teste')");
    session->execute("insert into orbex.usuario_empresa (usuario, codigo_empresa) "
                     "values ('TESTE', 1)");
    QStringList lines;
    for (int i = 1; i <= lineCount; ++i) {
        const std::string name = "Linha " + std::to_string(i);
        lines << QString::fromStdString(name);
        session->execute("insert into orbex_pcp.linha_producao (id_linha_producao, "
                         "codigo_empresa, descricao, ativa, tipo_processo) values ("
                         + std::to_string(i) + ", 1, '" + name + "', 1, 'D')");
    }

    void* library = dlopen(ORBEX_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    auto dbSync = reinterpret_cast<OrbexDBSyncFn>(dlsym(library, "DBSync"));
    auto open = reinterpret_cast<OrbexExRControleAmostraFn>(
        dlsym(library, "Ex_F_RControleAmostra"));
    auto libExit = reinterpret_cast<OrbexLibExitFn>(dlsym(library, "LibExit"));
    dbSync(0, session.get(), 0);

    std::vector<QIcon> icons;
    for (const QStyle::StandardPixmap p :
         {QStyle::SP_FileDialogContentsView, QStyle::SP_DialogSaveButton, QStyle::SP_DriveHDIcon,
          QStyle::SP_DialogCloseButton}) {
        icons.push_back(QApplication::style()->standardIcon(p));
        icons.back().pixmap(16, 16); // drawn once, as the module's pictures are
    }

    std::vector<double> module, bare;
    for (int round = -1; round < rounds; ++round) { // round -1 warms both up
        auto start = Clock::now();
        open(0, 0);
        QWidget* window = r210Window();
        if (!window) {
            std::fprintf(stderr, "the R210 window did not open\n");
            return 2;
        }
        auto* combo = window->findChild<QComboBox*>(QStringLiteral("cmbLinha"));
        waitShown(window);
        const double moduleMs = ms(start);
        if (!combo || combo->count() != lineCount) {
            std::fprintf(stderr, "the line list holds %d lines\n", combo ? combo->count() : -1);
            return 2;
        }
        delete window;

        start = Clock::now();
        QWidget* plain = bareWindow(lines, icons);
        plain->show();
        waitShown(plain);
        const double bareMs = ms(start);
        delete plain;

        if (round >= 0) {
            module.push_back(moduleMs);
            bare.push_back(bareMs);
        }
    }
    libExit();
    session.reset();
    std::filesystem::remove_all(dir);
    const double m = median(module), b = median(bare);
    const double mMin = *std::min_element(module.begin(), module.end());
    const double bMin = *std::min_element(bare.begin(), bare.end());
    const double medianRatio = b > 0 ? m / b : 0.0;
    const double fastestRatio = bMin > 0 ? mMin / bMin : 0.0;
    std::string load = "?";
    if (std::ifstream loadavg("/proc/loadavg"); loadavg)
        loadavg >> load;
    constexpr double kGoal = 1.5;
    auto verdict = [](double ratio) { return ratio <= kGoal ? "met" : "NOT met"; };
    std::printf("rounds=%d lines=%d load=%s goal: ratio <= %.1f\n", rounds, lineCount, load.c_str(),
                kGoal);
    std::printf("  median:  module_ms=%.2f bare_ms=%.2f ratio=%.2f (%s)\n", m, b, medianRatio,
                verdict(medianRatio));
    std::printf("  fastest: module_ms=%.2f bare_ms=%.2f ratio=%.2f (%s)\n", mMin, bMin,
                fastestRatio, verdict(fastestRatio));
    return 0;
}
