// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { AnimatePresence, motion } from "motion/react";
import { PopOutWhenLeaving } from "./PopOutWhenLeaving";

// jsdom lays nothing out: each tile stands at the offsets given here.
const OFFSETS: Record<string, { left: number; top: number }> = { a: { left: 0, top: 0 }, b: { left: 132, top: 0 }, c: { left: 0, top: 96 } };
const offset = (side: "left" | "top") =>
  function (this: HTMLElement) {
    return OFFSETS[this.dataset.tile ?? ""]?.[side] ?? 0;
  };

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "offsetLeft", "get").mockImplementation(offset("left"));
  vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(offset("top"));
});
afterEach(() => vi.restoreAllMocks());

function Tiles({ ids }: { ids: string[] }) {
  return (
    <AnimatePresence mode="sync">
      {ids.map((id) => (
        <PopOutWhenLeaving key={id}>
          <motion.div data-tile={id} style={{ width: 120, height: 80 }} exit={{ opacity: 0 }} transition={{ duration: 10 }} />
        </PopOutWhenLeaving>
      ))}
    </AnimatePresence>
  );
}

const tile = (id: string) => document.querySelector<HTMLElement>(`[data-tile=${id}]`)!;
const placement = (id: string) =>
  Object.fromEntries(
    ["position", "width", "height", "top", "left"].map((name) => [
      name,
      `${tile(id).style.getPropertyValue(name)}${tile(id).style.getPropertyPriority(name) ? " !" : ""}`,
    ]),
  );

describe("PopOutWhenLeaving", () => {
  it("takes a leaving element out of the layout at the box it had, with no style element", () => {
    const styles = document.querySelectorAll("style").length;
    const view = render(<Tiles ids={["a", "b", "c"]} />);
    view.rerender(<Tiles ids={["a", "c"]} />);
    expect(placement("b")).toEqual({ position: "absolute !", width: "120px !", height: "80px !", top: "0px !", left: "132px !" });
    for (const staying of ["a", "c"]) expect(tile(staying).style.position).toBe("");
    expect(document.querySelectorAll("style")).toHaveLength(styles);
  });

  it("puts an element that comes back before its exit ends back into the layout", () => {
    const view = render(<Tiles ids={["a", "b", "c"]} />);
    view.rerender(<Tiles ids={["a", "b"]} />);
    expect(tile("c").style.position).toBe("absolute");
    view.rerender(<Tiles ids={["a", "b", "c"]} />);
    expect(placement("c")).toEqual({ position: "", width: "120px", height: "80px", top: "", left: "" });
  });
});
