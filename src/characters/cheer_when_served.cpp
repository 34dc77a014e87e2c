/*
 * Checks the customer's state name every frame until GoAway, then plays the clip once.
 */
#include "characters/cheer_when_served.h"

#include "characters/customer.h"

void CheerWhenServed::OnFrame() {
  if (cheered_ || !customer || !animator) return;
  if (customer->stateMachine.ToString() != "GoAway") return;
  cheered_ = true;
  animator->Play(clip);
}
