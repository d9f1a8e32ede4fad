/*
 * Puts the screen, post text area and popup state back together.
 */
#include "engine/text/PostTextArea.h"
#include "engine/text/TextPopupState.h"

namespace vexo {

TextPopupState gTextPopups;

VOID ResetTextEngineState() {
  ResetTextScreenState();
  ResetPostTextAreaState();
  gTextPopups = {};
}

}  // namespace vexo
