// The message window as the interpreter sees it: whether a message is up, the
// gates of the commands that open it, and the lines queued outside event lists.
#include "interpreter/LGD_Scripter.h"

// FIXME: the program has no message window yet; nothing is ever shown, so
// no command waits for it and no queued line exists.
bool TRuxgBaseScripter::MessageVisible() { return false; }
bool TRuxgBaseScripter::MessageClosing() { return false; }
bool TRuxgBaseScripter::MessageFollowsDismissed() { return false; }
void TRuxgBaseScripter::CloseMessageAnimated() {}
bool TRuxgBaseScripter::ShowQueuedMessages() { return false; }
