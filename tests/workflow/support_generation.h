#pragma once

// What the generation tests share: a form that passes every check and fresh folders per test.

#include <QTemporaryDir>

#include "render/receipt_page.h"
#include "workflow/generation.h"

// A business, a customer, one item row and the totals the form computes for it; the number
// is left for the counter.
ReceiptForm filled_form();

// A temporary output and data folder of one test, the history file in the data folder.
struct ScratchPlaces {
    QTemporaryDir root;
    GenerationPlaces places { root.filePath(QStringLiteral("out")),
        root.filePath(QStringLiteral("data")),
        root.filePath(QStringLiteral("data/receipt_history.json")) };
    PageLogoCache logos;

    ScratchPlaces();
};
