#pragma once
// The process-wide cap on picture density (1 to 3), set from the client settings and read by
// the outfit sheets when they choose which density of a sheet to draw. One object, made once.

class TextureQuality {
public:
    static constexpr int LOWEST = 1;
    static constexpr int HIGHEST = 3;

    int max_density() const { return _max_density; }
    // A value outside LOWEST..HIGHEST is logged and the cap kept; false then.
    bool set_max_density(int density);

private:
    int _max_density = HIGHEST;
};
