// MWindowObj: an object that holds other objects in the order they were added and owns them.
#pragma once
#include "mobj.h"

#include <memory>
#include <vector>

enum STATE { FAIL = 0, SUCC = 1 };

class MWindowObj : public MObj {
  public:
    MWindowObj(int x, int y, int w, int h, const char* idname);
    ~MWindowObj() override;

    const char* Nameof() override;
    virtual STATE Save() = 0;
    virtual void Restore() = 0;

    // obj must come from new: the window deletes it with Del or when the window goes.
    STATE Add(MObj& obj);
    void Del(const char* name);
    // The first object of that name; when none has it, the last object of the list.
    MObj* GetObj(const char* name);
    MObj* GetObj(int index);
    int GetNumber() const { return number; }

  protected:
    std::vector<std::unique_ptr<MObj>> winobj;
    std::int16_t maxlength; // capacity: grows by 20 whenever an Add would pass it, never shrinks
    std::int16_t number;
};
