#pragma once

#include "reportout/C_Print_Form5.h"

namespace orbex {

// Stand-in for the R210 filter window until the reports layer provides it: the caption,
// size and controls of the window, without their behaviour, so that the entry point can
// create, show and free it as it will the real one.
class TF_RControleAmostra : public reportout::TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RControleAmostra(QWidget* parent = nullptr);
};

} // namespace orbex
