// WebKit keeps a Web Animation, and through it its element with the whole
// subtree, alive for good once the animation's finish handler has changed the
// element's style (motion's handler commits the end value so) or once the
// element has left the document mid-run. Every tile shuffled away, card or
// row removed and screen left mid-entry would stay in memory. Motion animates
// through the engine's Element.animate only when Element.prototype has it as
// its own property, and otherwise runs the same animations in its own frame
// loop: so the method moves one step up the prototype chain. Elements still
// have it; nothing else here uses it.
export function keepMotionOffWebAnimations(page: { Element?: typeof Element } = globalThis): void {
  const proto = page.Element?.prototype;
  if (!proto) return;
  const animate = Object.getOwnPropertyDescriptor(proto, "animate");
  if (!animate) return;
  delete (proto as Partial<Element>).animate;
  Object.defineProperty(Object.getPrototypeOf(proto) as object, "animate", animate);
}
