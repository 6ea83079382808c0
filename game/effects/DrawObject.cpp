/*
 * Supplies do-nothing defaults for the effect protocol, so subclasses override just what they
 * need.
 */
#include "game/effects/DrawObject.h"

void DrawObject::Draw(Korvo::Graphics*) {}

void DrawObject::DrawTransformed(Korvo::Graphics*) {}

void DrawObject::Update() {}

void DrawObject::UpdateF(float) {}

bool DrawObject::IsFinished()
{
    return mFinished;
}

void DrawObject::DetachListener() {}
