#pragma once
// Message boxes by text number, as the core asks for them (41006: the image memory ran
// out during an edit; 41007: the undo memory ran out and the history was cleared). The
// window shows them with the language texts; tests record them.

namespace nibora {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(int textId) = 0;
};

}  // namespace nibora
