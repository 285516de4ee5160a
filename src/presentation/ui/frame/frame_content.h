#pragma once
// The frame's share of the content bundle: the frame layout, read with the theme and the HUD
// icons and kept for every main screen of the process. A layout that does not load fails the
// bundle (the reader has logged why).

#include <optional>
#include <string>

#include "presentation/ui/frame/frame_layout.h"
#include "session/session_content.h"

class FrameContent : public ContentPart {
public:
    std::optional<FrameLayout> layout;

    std::string load(const engine::Paths& paths, Stage stage) override;
};
