/*
 * Keeps the girl and her shine on one spot and sends out wing sparkles on a count of updates. The
 * shine's fades only set a target and a step; Update then carries them out.
 */
#include "game/minigames/greattree/GreatGirl.h"

#include "game/base/ResourceIds.h"
#include "game/effects/EffectScene.h"
#include "platform/system/DebugOutput.h"

#include <cmath>
#include <memory>
#include <string>

GreatGirl::GreatGirl()
{
    // Update releases its scenes into this manager, which must therefore own them.
    wings.mOwning = true;
    girl.SetImage(GetImageById(IMAGE_GREAT_GIRL));
    girl.centred = true;
    girl.alpha = 255.0f;
    girl.target = 255.0f;
    shine.SetImage(GetImageById(IMAGE_BLUE_SHINE));
    shine.centred = true;
    shine.alpha = 0.0f;
    shine.target = 0.0f;
    shine.step = 0.0f;
}

void GreatGirl::MoveTo(int px, int py)
{
    x = px;
    y = py;
    girl.x = shine.x = static_cast<float>(px);
    girl.y = shine.y = static_cast<float>(py);
}

void GreatGirl::FadeInShine()
{
    if (shine.alpha != 0.0f)
        return;
    shine.alpha = 0.0f;
    shine.target = 255.0f;
    // 255 / 8.5 = 30 updates.
    shine.step = 8.5f;
}

void GreatGirl::FadeOutShine()
{
    shine.alpha = std::trunc(shine.alpha);
    shine.target = 0.0f;
    // A thirtieth of what is left: from 255 the step is -8.5, from 120 it is -4.
    shine.step = -shine.alpha * 0.033333335f;
}

void GreatGirl::Update()
{
    if (++wingCounter >= kWingPeriod) {
        wingCounter = 0;
        auto scene = std::make_unique<EffectScene>();
        scene->LoadFromFile(kWingsFile);
        // A scene without emitters is dropped here, and the message is written once per girl, not
        // at every period.
        if (scene->EmitterCount() > 0) {
            scene->StartAt(static_cast<float>(x), static_cast<float>(y));
            wings.Add(scene.release());
        } else if (!mWingsMissingTold) {
            mWingsMissingTold = true;
            platform::OutputDebugText(std::string("GreatGirl: ") + kWingsFile + " missing or empty; the wings do not sparkle\r\n");
        }
    }
    shine.Update();
    wings.Update();
}

void GreatGirl::Draw(Korvo::Graphics& g)
{
    wings.Draw(&g);
    shine.Draw(g, 255.0f);
    girl.Draw(g, 255.0f);
}
