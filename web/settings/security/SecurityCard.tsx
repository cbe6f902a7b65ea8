import type { ComponentType, ReactNode } from "react";
import { motion } from "motion/react";

/** A card of the Security center: icon, title and extra, its button, then its lines. */
export function SecurityCard({
  title,
  icon: Icon,
  delay,
  testId,
  badge,
  action,
  children,
}: {
  title: string;
  icon: ComponentType<{ className?: string }>;
  delay: number;
  testId: string;
  badge?: ReactNode;
  action: ReactNode;
  children: ReactNode;
}) {
  return (
    <motion.section
      data-testid={testId}
      initial={{ opacity: 0, y: 8 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay }}
      className="rounded-xl border bg-card p-5"
    >
      <div className="mb-4 flex items-center justify-between gap-4">
        <div className="flex min-w-0 items-center gap-2">
          <Icon className="size-4 shrink-0 text-primary" />
          <h2 className="text-sm font-semibold">{title}</h2>
          {badge}
        </div>
        {action}
      </div>
      <div className="space-y-2 text-xs">{children}</div>
    </motion.section>
  );
}
