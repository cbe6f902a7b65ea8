// Test helper: CSS files read by a real parser (lightningcss), failing on any
// syntax error.
import { transform, type Declaration } from "lightningcss";

export type CustomPropertyValue = Extract<Declaration, { property: "custom" }>["value"]["value"];

/** Every declaration lightningcss reads. */
export function parseCss(css: string): Declaration[] {
  const found: Declaration[] = [];
  transform({
    filename: "export.css",
    code: Buffer.from(css),
    errorRecovery: false,
    visitor: {
      Declaration(declaration) {
        found.push(declaration);
      },
    },
  });
  return found;
}

/** The custom properties by their name as the parser reads it (escapes undone). */
export function customProperties(css: string): Map<string, CustomPropertyValue> {
  const properties = new Map<string, CustomPropertyValue>();
  for (const declaration of parseCss(css)) {
    if (declaration.property === "custom") properties.set(declaration.value.name, declaration.value.value);
  }
  return properties;
}
