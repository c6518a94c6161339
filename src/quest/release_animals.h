#pragma once
// The release scene: every quest character the player has found stands free. The
// fourteen characters "ghost00" to "ghost13" start hidden, and those whose markers
// the saved progress has as visited are shown. The scene only reads: it writes
// neither the progress nor any default parameters.
#include <array>
#include <string>
#include <utility>

#include "platform/component.h"
#include "quest/marker_table.h"

namespace lbar::quest {

class ReleaseAnimals : public Component {
public:
    MarkerTable markerData;
    ObjectRef ghost00;
    ObjectRef ghost01;
    ObjectRef ghost02;
    ObjectRef ghost03;
    ObjectRef ghost04;
    ObjectRef ghost05;
    ObjectRef ghost06;
    ObjectRef ghost07;
    ObjectRef ghost08;
    ObjectRef ghost09;
    ObjectRef ghost10;
    ObjectRef ghost11;
    ObjectRef ghost12;
    ObjectRef ghost13;

    // The characters by name: the scene objects they are found as and the fields
    // that hold them.
    using Character = std::pair<const char*, ObjectRef ReleaseAnimals::*>;
    static const std::array<Character, 14> kCharacters;

    void start() override;

private:
    void InitGameCharacters();
    void LoadMarkers();
    void loadState();
    void EnableActiveGameCharacters(const std::string& id);
};

}  // namespace lbar::quest
