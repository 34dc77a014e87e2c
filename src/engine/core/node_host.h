#pragma once
// What a scene node asks of the engine that owns it. The engine is the one host; nodes reach it through this
// face so that the scene graph does not depend on the frame loop.
#include <vector>

namespace Platform {

class Component;
class SceneNode;

class NodeHost {
 public:
  // The nodes without a parent, in sibling order.
  virtual std::vector<SceneNode*>& RootNodes() = 0;
  // Lets the frame loop call a component a node has just been given.
  virtual void Register(Component& component) = 0;
  // Ends every routine a component runs.
  virtual void StopRoutines(const Component& runner) = 0;
  // A spare list for walks that may nest (activity hooks that change activity); give it back when done.
  virtual std::vector<Component*> BorrowList() = 0;
  virtual void ReturnList(std::vector<Component*> list) = 0;

 protected:
  ~NodeHost() = default;
};

}  // namespace Platform
