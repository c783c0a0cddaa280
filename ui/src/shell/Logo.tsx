import { useEffect, useState } from "react";
import { currentTheme, onThemeChange, type Theme } from "./theme";

/**
 * The product wordmark: a depth glyph (a wave over descending marks) and "Vodozor". The light
 * artwork is drawn on the dark theme and the dark artwork on the light theme. The drawing box ends
 * where the word ends (its length is fixed, whatever font draws it), so a centred logo looks centred.
 */
export function LogoArtwork({ variant, height = 32 }: { variant: "light" | "dark"; height?: number }) {
  const text = variant === "light" ? "#e2e8f0" : "#0f172a";
  const glyph = variant === "light" ? "#2dd4bf" : "#0e7490";
  return (
    <svg
      role="img"
      aria-label="Vodozor"
      height={height}
      viewBox="0 0 141 40"
      xmlns="http://www.w3.org/2000/svg"
      data-variant={variant}
    >
      <g fill="none" stroke={glyph} strokeLinecap="round" strokeWidth="3">
        <path d="M3 12c4-4 8-4 12 0s8 4 12 0" />
        <path d="M15 19v15" />
        <path d="M9 24l6 6 6-6" />
      </g>
      <text
        x="38"
        y="29"
        fill={text}
        fontFamily="Inter, ui-sans-serif, system-ui, sans-serif"
        fontSize="24"
        fontWeight="700"
        letterSpacing="0.5"
        textLength={102}
        lengthAdjust="spacingAndGlyphs"
      >
        Vodozor
      </text>
    </svg>
  );
}

export function useTheme(): Theme {
  const [theme, setThemeState] = useState<Theme>(currentTheme);
  useEffect(() => {
    // A change between the first drawing and this subscription would otherwise be missed.
    setThemeState(currentTheme());
    return onThemeChange(setThemeState);
  }, []);
  return theme;
}

/** The logo that follows the current theme at once. */
export function Logo({ height }: { height?: number }) {
  const theme = useTheme();
  return <LogoArtwork variant={theme === "dark" ? "light" : "dark"} height={height} />;
}
