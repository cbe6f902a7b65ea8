import { cva, type VariantProps } from "class-variance-authority";

/** Heights shared by swatches and the tiles beside them; the width is the layout's. */
export const tileSize = cva("shrink-0", {
  variants: {
    size: { sm: "h-20", md: "h-28", lg: "h-36", xl: "h-44" },
  },
  defaultVariants: { size: "md" },
});

export type TileSize = NonNullable<VariantProps<typeof tileSize>["size"]>;
