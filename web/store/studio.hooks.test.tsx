// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { initialStudioState, useActiveBrandKit, useActiveGradient, useActivePalette, useStudio } from "./studio";

beforeEach(() => useStudio.setState(initialStudioState()));

describe("record selectors", () => {
  it.each([
    ["useActivePalette", useActivePalette, () => useStudio.getState().createPalette("p")],
    ["useActiveGradient", useActiveGradient, () => useStudio.getState().createGradient("g")],
    ["useActiveBrandKit", useActiveBrandKit, () => useStudio.getState().createBrandKit("k")],
  ] as const)("%s gives the record with the id, or null", (_name, hook, create) => {
    const id = create();
    const { result, rerender } = renderHook(({ id }: { id: string | null | undefined }) => hook(id), {
      initialProps: { id } as { id: string | null | undefined },
    });
    expect(result.current).toMatchObject({ id });
    for (const missing of [null, undefined, "", "nope"]) {
      rerender({ id: missing });
      expect(result.current).toBeNull();
    }
  });

  it("redraws when the selected record changes and not for other changes", () => {
    const id = useStudio.getState().createPalette("p");
    let renders = 0;
    const { result } = renderHook(() => {
      renders++;
      return useActivePalette(id);
    });
    const first = renders;
    act(() => useStudio.getState().setActiveModule("palettes"));
    expect(renders).toBe(first);
    act(() => useStudio.getState().updatePalette(id, { name: "renamed" }));
    expect(renders).toBe(first + 1);
    expect(result.current!.name).toBe("renamed");
    act(() => useStudio.getState().deletePalette(id));
    expect(result.current).toBeNull();
  });
});
