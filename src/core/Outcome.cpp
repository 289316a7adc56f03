/*
 * Shows an outcome through the prompt seam: Ok and Info share the information box, Warn and Error
 * get their own boxes, and an empty text shows nothing.
 */
#include "core/Outcome.h"

#include "core/Prompter.h"

namespace cl {

void ShowOutcome(const Outcome& outcome) {
    if (outcome.text.isEmpty()) return;
    switch (outcome.kind) {
    case Outcome::Ok:
    case Outcome::Info:
        ShowInfoMsg(outcome.text);
        break;
    case Outcome::Warn:
        ShowWarnMsg(outcome.text);
        break;
    case Outcome::Error:
        ShowErrorMsg(outcome.text);
        break;
    }
}

} // namespace cl
