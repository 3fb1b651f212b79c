// The base of the player's screen objects: rectangle, name and mailbox.
#include "mobj.h"

MObj::MObj(int x, int y, int w, int h, const char* idname)
    : X(static_cast<std::int16_t>(x)), Y(static_cast<std::int16_t>(y)), W(static_cast<std::int16_t>(w)),
      H(static_cast<std::int16_t>(h)), id(idname ? idname : ""), Mes(MES_NORMAL), firstrun(1) {}

MObj::~MObj() = default;

void MObj::TransMes(int l1, void* l2, long l3) {
    Mes = static_cast<std::int16_t>(l1);
    Mp = l2;
    Lp = static_cast<std::int32_t>(l3);
}
