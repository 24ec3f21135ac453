#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

namespace orbex {

// Search style of TF_PesquisaGlobal5::Open.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Stand-ins for the four shared search dialogs until the search layer provides them: hidden
// windows of the right classes, so that the module creates, owns and frees them as it will
// the real ones.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
};

class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
};

class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Runs sql, lets the user pick a row and returns its column resultField (1-based);
    // a null variant when the user cancels.
    QVariant Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                  pgStyle style, const QString& orderField = QString());
};

class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};

// Module-wide references to the shared search dialogs, set when the library is loaded and
// cleared by LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace orbex
