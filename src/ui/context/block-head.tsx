// The heading of each of the panel's blocks: its title, and a count or state at the right.
export function BlockHead({ title, meta, metaTestId }: { title: string; meta: string; metaTestId?: string }) {
  return (
    <div className="ctx-block-head">
      <span className="ctx-block-title">{title}</span>
      <span className="ctx-block-meta" data-testid={metaTestId}>
        {meta}
      </span>
    </div>
  );
}
