#pragma once

#include <QDialog>

namespace orbex {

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
};

class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};

} // namespace orbex
