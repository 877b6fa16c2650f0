// A keystroke in the search of the bank receipts tab over 20,000 receipts assigned to 20,000 invoices
// against the same over 200 of each, in the real encrypted cache: from the changed search text to the
// first complete frame with the filtered rows (the status chips over the table under its header),
// rendered by the helper program bank_receipt_frames (a GUI application of its own). Frame, header
// and visible rows are the same at both sizes, so the ratio shows only what grows with the list.
// Measured on the shared build machine: 39 ms at 200, 43 to 52 ms at 20,000 (ratio 1.1 to 1.35); the
// first search after the receipts arrived reads the searched texts of every row once: 36 and 104 ms.
#include "list_search_keystrokes.h"

namespace {

void BM_BankReceiptList20000Vs200(benchmark::State& state) {
    halvex::bench::measureListSearch(state, QStringLiteral(HALVEX_BANK_RECEIPT_FRAMES_PATH), "receipts", "the bank receipts helper failed");
}
BENCHMARK(BM_BankReceiptList20000Vs200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
