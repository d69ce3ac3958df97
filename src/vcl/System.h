// The root of the form framework's class tree.
#pragma once

class TObject {
public:
    virtual ~TObject() = default;
};
