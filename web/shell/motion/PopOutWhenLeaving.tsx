import {
  Component,
  cloneElement,
  useCallback,
  useInsertionEffect,
  useRef,
  type ReactElement,
  type ReactNode,
  type Ref,
  type RefObject,
} from "react";
import { useIsPresent } from "motion/react";

// A presence container's "popLayout" mode takes a leaving element out of the
// layout by adding a <style> element with a rule for it, and removes it after
// the exit. WebKit keeps about a quarter MiB for good on every change to the
// page's style sheets, so each leaving tile cost that twice. This wrapper,
// inside AnimatePresence mode="sync", pops the element out the same way with
// inline style on the element itself: same box, same moment, no style sheet.

interface LeavingBox {
  width: number;
  height: number;
  top: number;
  left: number;
  right: number;
  rtl: boolean;
}

const PLACEMENT = ["position", "width", "height", "top", "left", "right"] as const;

interface MeasureProps {
  present: boolean;
  target: RefObject<HTMLElement | null>;
  box: RefObject<LeavingBox | null>;
  children: ReactNode;
}

// The box is read before the commit that marks the element as leaving, while
// the layout is still the one it had in place.
class MeasureWhenLeaving extends Component<MeasureProps> {
  override getSnapshotBeforeUpdate(before: Readonly<MeasureProps>): null {
    const element = this.props.target.current;
    if (element && before.present && !this.props.present) {
      const style = getComputedStyle(element);
      const parent = element.offsetParent;
      const width = parseFloat(style.width);
      this.props.box.current = {
        width,
        height: parseFloat(style.height),
        top: element.offsetTop,
        left: element.offsetLeft,
        right: (parent instanceof HTMLElement ? parent.offsetWidth : 0) - width - element.offsetLeft,
        rtl: style.direction === "rtl",
      };
    }
    return null;
  }

  override componentDidUpdate(): void {}

  override render(): ReactNode {
    return this.props.children;
  }
}

type RefTaking = ReactElement<{ ref?: Ref<HTMLElement> }>;

/** A keyed child of `<AnimatePresence mode="sync">` that leaves out of the layout. */
export function PopOutWhenLeaving({ children }: { children: RefTaking }) {
  const present = useIsPresent();
  const target = useRef<HTMLElement | null>(null);
  const box = useRef<LeavingBox | null>(null);
  const childRef = children.props.ref;
  const ref = useCallback(
    (element: HTMLElement | null) => {
      target.current = element;
      if (typeof childRef === "function") childRef(element);
      else if (childRef) childRef.current = element;
    },
    [childRef],
  );

  useInsertionEffect(() => {
    const element = target.current;
    const placed = box.current;
    if (present || !element || !placed?.width || !placed.height) return;
    const { style } = element;
    const kept = PLACEMENT.map((name) => [name, style.getPropertyValue(name), style.getPropertyPriority(name)] as const);
    const place = (name: (typeof PLACEMENT)[number], value: string) => style.setProperty(name, value, "important");
    place("position", "absolute");
    place("width", `${placed.width}px`);
    place("height", `${placed.height}px`);
    place("top", `${placed.top}px`);
    if (placed.rtl) place("right", `${placed.right}px`);
    else place("left", `${placed.left}px`);
    return () => {
      for (const [name, value, priority] of kept) style.setProperty(name, value, priority);
    };
  }, [present]);

  return (
    <MeasureWhenLeaving present={present} target={target} box={box}>
      {cloneElement(children, { ref })}
    </MeasureWhenLeaving>
  );
}
