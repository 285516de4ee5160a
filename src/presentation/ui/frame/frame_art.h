#pragma once
// The frame's own pictures in the content bundle, loaded once per process beside the HUD texts
// and kept for every main screen: the aim cursor with its rune kinds and the condition icon
// strip. An aim cursor that does not load fails the bundle ("Aim cursor: " and the problem); a
// missing strip is logged and the condition icons show their frames only.

#include <string>

#include "engine/image.h"
#include "presentation/ui/frame/aim_cursor.h"
#include "session/session_content.h"

class FrameArt : public ContentPart {
public:
    AimCursor aim;
    engine::Image conditions;

    std::string load(const engine::Paths& paths, Stage stage) override;
};
