// The rows the export centre shows: formats and source types.
import type { ComponentType } from "react";
import {
  BlendIcon,
  FileCodeIcon,
  FileJsonIcon,
  FileTextIcon,
  ImageIcon,
  PackageIcon,
  PaletteIcon,
} from "lucide-react";
import { FigmaIcon } from "./FigmaIcon";
import type { ExportFormatKey, ExportSource } from "./exportWriters";

type Icon = ComponentType<{ className?: string }>;

export interface ExportFormat {
  key: ExportFormatKey;
  label: string;
  description: string;
  icon: Icon;
  sources: readonly ExportSource[];
}

export const exportFormats: readonly ExportFormat[] = [
  { key: "json", label: "JSON", description: "Full structured data", icon: FileJsonIcon, sources: ["palette", "gradient", "brandkit"] },
  { key: "css", label: "CSS Variables", description: "Use directly in CSS", icon: FileCodeIcon, sources: ["palette", "brandkit"] },
  { key: "tailwind", label: "Tailwind Config", description: "Extend your theme", icon: FileCodeIcon, sources: ["palette"] },
  { key: "figma", label: "Figma Tokens", description: "For Tokens Studio", icon: FigmaIcon, sources: ["palette"] },
  { key: "svg", label: "SVG Card", description: "Vector palette card", icon: FileTextIcon, sources: ["palette"] },
  { key: "png", label: "PNG Card", description: "Raster palette card", icon: ImageIcon, sources: ["palette"] },
  { key: "markdown", label: "Brand Guide", description: "Markdown documentation", icon: FileTextIcon, sources: ["brandkit"] },
];

export interface ExportSourceType {
  key: ExportSource;
  icon: Icon;
}

export const exportSources: readonly ExportSourceType[] = [
  { key: "palette", icon: PaletteIcon },
  { key: "gradient", icon: BlendIcon },
  { key: "brandkit", icon: PackageIcon },
];

export const formatsFor = (source: ExportSource): ExportFormat[] =>
  exportFormats.filter((f) => f.sources.includes(source));
