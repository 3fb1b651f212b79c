// The window container: its objects in insertion order, owned by the window.
#include "mwindow.h"

#include <cstring>
#include <utility>

MWindowObj::MWindowObj(int x, int y, int w, int h, const char* idname)
    : MObj(x, y, w, h, idname), maxlength(20), number(0) {
    winobj.reserve(maxlength);
}

MWindowObj::~MWindowObj() {
    // in list order: the application counts on its last object going last
    for (auto& obj : winobj)
        obj.reset();
}

const char* MWindowObj::Nameof() {
    return "mwindowobj";
}

STATE MWindowObj::Add(MObj& obj) {
    ++number;
    if (number > maxlength) {
        maxlength = static_cast<std::int16_t>(maxlength + 20);
        winobj.reserve(maxlength);
    }
    winobj.emplace_back(&obj);
    return SUCC;
}

void MWindowObj::Del(const char* name) {
    for (auto it = winobj.begin(); it != winobj.end(); ++it) {
        if (std::strcmp((*it)->GetId(), name) != 0) continue;
        // out of the list first, so that a destructor never sees a half-moved list
        std::unique_ptr<MObj> gone = std::move(*it);
        winobj.erase(it);
        --number;
        return;
    }
}

MObj* MWindowObj::GetObj(const char* name) {
    for (auto& obj : winobj)
        if (std::strcmp(obj->GetId(), name) == 0) return obj.get();
    return winobj.empty() ? nullptr : winobj.back().get();
}

MObj* MWindowObj::GetObj(int index) {
    if (index < 0 || index >= number) return nullptr;
    return winobj[index].get();
}
