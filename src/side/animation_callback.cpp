/*
 * Each event broadcasts whatever key its field holds at that moment, keeping no state.
 */
#include "side/animation_callback.h"

#include "foundation/channels.h"

void AnimationCallback::OnStart() { Channel::Broadcast(onAnimationStart); }

void AnimationCallback::OnPlay() { Channel::Broadcast(onAnimationPlay); }

void AnimationCallback::OnEnd() { Channel::Broadcast(onAnimationEnd); }
