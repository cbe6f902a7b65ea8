import { memo, useRef, useState, type ReactNode } from "react";
import { AnimatePresence, motion, useIsPresent } from "motion/react";
import { RefreshCwIcon } from "lucide-react";
import type { ColorToken } from "@/color";
import { MAX_PALETTE_COLORS, useStudio } from "@/store";
import { notify } from "@/shell/ui";
import { PopOutWhenLeaving } from "@/shell/motion/PopOutWhenLeaving";
import { AddColorTile, ShuffleTile, SwatchCard } from "@/shell/widgets";
import { ContrastBadge } from "./ContrastBadge";
import { nextPlaceKeys, type PlaceKeys } from "./placeKeys";
import { addToken, regenerateToken, removeToken, replaceToken, toggleLock } from "./generatorState";

type TokenEdit = (tokens: readonly ColorToken[]) => ColorToken[];

interface GeneratorTilesProps {
  tokens: readonly ColorToken[];
  /** Stable: applies an edit to the current tokens. */
  onEdit: (edit: TokenEdit) => void;
  /** Stable: draws a new seed. */
  onShuffle: () => void;
}

const hidden = { opacity: 0, scale: 0.9 };
const shown = { opacity: 1, scale: 1 };
const motionProps = {
  layout: true,
  initial: hidden,
  animate: shown,
  exit: hidden,
  transition: { duration: 0.18 },
} as const;

// Tiles enter and leave scaling and fading; leaving ones go out of the grid
// at once, so the new ones take their places while they fade. A tile slides
// only when its place in the grid changes (`at`): measuring every tile on
// every change, as a shuffle would, costs a layout and garbage each time.
function tile(key: string, at: number, content: ReactNode, props: typeof motionProps | typeof placeProps = motionProps) {
  return (
    <PopOutWhenLeaving key={key}>
      <motion.div {...props} layoutDependency={at}>
        {content}
      </motion.div>
    </PopOutWhenLeaving>
  );
}

// A color's place comes in through its first face.
const placeProps = { ...motionProps, initial: false } as const;

// A shuffle replaces colors where they stand. New tile elements for each
// one, drawn part-faded and scaled by a script step every frame, cost the
// engine memory it gives back late or never; so each place keeps two faces
// in one grid cell. The new color comes in on the face at rest behind while
// the other fades out over it with the old one (as a tile popped out of the
// grid would), and the next change swaps them back. The fade is a CSS
// transition (`.generator-face`).
type Face = 0 | 1;
interface Faces {
  front: Face;
  tokens: [ColorToken, ColorToken | null];
}

function useFaces(token: ColorToken): Faces {
  const [faces, setFaces] = useState<Faces>({ front: 0, tokens: [token, null] });
  const showing = faces.tokens[faces.front]!;
  if (showing === token) return faces;
  const face = showing.id === token.id ? faces.front : faces.front === 0 ? 1 : 0;
  const next: Faces = { front: face, tokens: face === 0 ? [token, faces.tokens[1]] : [faces.tokens[0], token] };
  setFaces(next);
  return next;
}

function SwatchPlace({ token, onEdit }: { token: ColorToken; onEdit: GeneratorTilesProps["onEdit"] }) {
  const faces = useFaces(token);
  return (
    <div className="grid">
      {faces.tokens.map((shownToken, face) => {
        if (!shownToken) return null;
        const front = face === faces.front;
        return (
          <div key={face} className="generator-face" data-front={front}>
            <SwatchTile token={shownToken} front={front} onEdit={onEdit} />
          </div>
        );
      })}
    </div>
  );
}

function usePlaceKeys(tokens: readonly ColorToken[]): readonly string[] {
  const seen = useRef<PlaceKeys | null>(null);
  if (seen.current?.tokens !== tokens) seen.current = nextPlaceKeys(seen.current, tokens);
  return seen.current.keys;
}

function SwatchTile({
  token,
  front,
  onEdit,
}: {
  token: ColorToken;
  front: boolean;
  onEdit: GeneratorTilesProps["onEdit"];
}) {
  // A tile or face on its way out stays in the page for its exit; it is no
  // longer a color.
  const present = useIsPresent() && front;
  const showHex = useStudio((s) => s.settings.showHexOnSwatch);
  return (
    <div
      className="group/tile relative"
      data-testid={present ? "generator-swatch" : undefined}
      data-token-id={present ? token.id : undefined}
      data-hex={token.hex}
      data-locked={token.locked}
      aria-hidden={present ? undefined : true}
      inert={!present}
    >
      <SwatchCard
        color={token}
        size="lg"
        showHex={showHex}
        onLockToggle={() => onEdit((tokens) => toggleLock(tokens, token.id))}
        onReplace={(hex) => onEdit((tokens) => replaceToken(tokens, token.id, hex))}
        onRemove={() => onEdit((tokens) => removeToken(tokens, token.id))}
      />
      {/* Beside the swatch's own lock button, so both stay in reach. */}
      <button
        type="button"
        title="Regenerate this color"
        aria-label="Regenerate this color"
        onClick={() => onEdit((tokens) => regenerateToken(tokens, token.id))}
        className="absolute top-2 left-9 rounded-md bg-black/40 p-1.5 text-white opacity-0 transition-opacity group-focus-within/tile:opacity-100 group-hover/tile:opacity-100 hover:bg-black/60"
      >
        <RefreshCwIcon className="size-3" />
      </button>
      <ContrastBadge hex={token.hex} />
    </div>
  );
}

// Like a leaving swatch, a leaving add or shuffle tile is no control any more:
// inert, so that the screen takes back the focus it may hold.
function InertWhenLeaving({ children }: { children: ReactNode }) {
  const present = useIsPresent();
  return (
    <div className="contents" inert={!present}>
      {children}
    </div>
  );
}

// Leaving tiles stay until every exit has finished, so shuffling faster than
// the exit lasts would pile them up without end. A change that takes tiles
// away while the last such change is still animating starts a fresh set of
// tiles instead. Changes that only add tiles never do, so quick clicks on the
// add tile are not lost to a remount.
const EXIT_WINDOW_MS = 250;
function useBurstKey(places: readonly string[]): number {
  const seen = useRef({ places, at: Number.NEGATIVE_INFINITY, key: 0 });
  const last = seen.current;
  if (last.places !== places) {
    const kept = new Set(places);
    const removes = last.places.some((place) => !kept.has(place));
    if (removes) {
      const now = performance.now();
      seen.current = { places, at: now, key: now - last.at < EXIT_WINDOW_MS ? last.key + 1 : last.key };
    } else {
      seen.current = { ...last, places };
    }
  }
  return seen.current.key;
}

/** The palette's tiles, then the add and shuffle tiles while there is room. */
export const GeneratorTiles = memo(function GeneratorTiles({
  tokens,
  onEdit,
  onShuffle,
}: GeneratorTilesProps) {
  const hasRoom = tokens.length < MAX_PALETTE_COLORS;
  const places = usePlaceKeys(tokens);
  const presenceKey = useBurstKey(places);

  function add() {
    if (!hasRoom) return notify.error("Maximum 20 colors per palette");
    onEdit((current) => addToken(current) ?? [...current]);
  }

  return (
    <div data-testid="generator-tiles" className="grid grid-cols-2 gap-3 sm:grid-cols-3 md:grid-cols-4 lg:grid-cols-5">
      <AnimatePresence key={presenceKey} mode="sync">
        {tokens.map((token, i) => tile(places[i]!, i, <SwatchPlace token={token} onEdit={onEdit} />, placeProps))}
        {hasRoom &&
          tile(
            "add-tile",
            tokens.length,
            <InertWhenLeaving>
              <AddColorTile size="lg" className="w-full" onClick={add} />
            </InertWhenLeaving>,
          )}
        {hasRoom &&
          tile(
            "shuffle-tile",
            tokens.length + 1,
            <InertWhenLeaving>
              <ShuffleTile size="lg" className="w-full" onClick={onShuffle} />
            </InertWhenLeaving>,
          )}
      </AnimatePresence>
    </div>
  );
});
