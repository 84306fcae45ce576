#include "runtime/core/containers/TMap.h"

// Red-black tree algorithms over SBinaryTreeNode. The header node's left and right links both
// hold the root, the root's parent is the header, and the header is always black, so the
// header stops every upward walk.

namespace {

bool IsRed(const SBinaryTreeNode* node) { return node != nullptr && node->m_nColor == SBinaryTreeNode::kRed; }

// Makes replacement take old's place under parent (writing both root links of the header).
void ReplaceChild(SBinaryTreeNode* parent, SBinaryTreeNode* old, SBinaryTreeNode* replacement,
                  SBinaryTreeNode* header) {
    if (parent == header) {
        header->m_pLeft = replacement;
        header->m_pRight = replacement;
    } else if (parent->m_pLeft == old) {
        parent->m_pLeft = replacement;
    } else {
        parent->m_pRight = replacement;
    }
}

// A child link: kLeft or kRight. The rebalancing steps are written once for a side (`near`)
// and its mirror (`far`); the mirrored case runs them with the two links swapped.
using ChildLink = SBinaryTreeNode* SBinaryTreeNode::*;
constexpr ChildLink kLeft = &SBinaryTreeNode::m_pLeft;
constexpr ChildLink kRight = &SBinaryTreeNode::m_pRight;

struct SSides {
    ChildLink m_Near;
    ChildLink m_Far;
};
// The near side is the left one when left is true.
SSides SidesOf(bool left) { return left ? SSides{kLeft, kRight} : SSides{kRight, kLeft}; }

// Rotates node down to its `down` side: its child on the other side (the pivot) takes its place,
// and the pivot's `down` subtree becomes node's other subtree. Rotate(node, kLeft, kRight) is
// the left rotation.
void Rotate(SBinaryTreeNode* node, ChildLink down, ChildLink other, SBinaryTreeNode* header) {
    SBinaryTreeNode* pivot = node->*other;
    node->*other = pivot->*down;
    if (pivot->*down != nullptr) (pivot->*down)->m_pParent = node;
    pivot->m_pParent = node->m_pParent;
    ReplaceChild(node->m_pParent, node, pivot, header);
    pivot->*down = node;
    node->m_pParent = pivot;
}

} // namespace

SBinaryTreeNode* BinaryTreeLeftmost(SBinaryTreeNode* node) {
    while (node->m_pLeft != nullptr) node = node->m_pLeft;
    return node;
}

SBinaryTreeNode* BinaryTreeSuccessor(SBinaryTreeNode* node) {
    if (node->m_pRight != nullptr) return BinaryTreeLeftmost(node->m_pRight);
    // Climb while the node is a right child; the root is the header's left child, so the climb
    // from the last node ends at the header.
    while (node->m_pParent != nullptr && node != node->m_pParent->m_pLeft) node = node->m_pParent;
    return node->m_pParent != nullptr ? node->m_pParent : node;
}

void BinaryTreeInsertRebalance(SBinaryTreeNode* node, SBinaryTreeNode* parent, bool left, SBinaryTreeNode* header) {
    node->m_nColor = SBinaryTreeNode::kRed;
    node->m_pParent = parent;
    node->m_pLeft = nullptr;
    node->m_pRight = nullptr;
    if (parent == header) {
        header->m_pLeft = node;
        header->m_pRight = node;
    } else if (left) {
        parent->m_pLeft = node;
    } else {
        parent->m_pRight = node;
    }

    // A red parent is never the root (the root is black), so the grandparent is a real node.
    while (node->m_pParent != header && IsRed(node->m_pParent)) {
        SBinaryTreeNode* up = node->m_pParent;
        SBinaryTreeNode* grand = up->m_pParent;
        // near: the side of up under grand; the uncle is on the far side.
        const auto [near, far] = SidesOf(up == grand->m_pLeft);
        SBinaryTreeNode* uncle = grand->*far;
        if (IsRed(uncle)) {
            up->m_nColor = SBinaryTreeNode::kBlack;
            uncle->m_nColor = SBinaryTreeNode::kBlack;
            grand->m_nColor = SBinaryTreeNode::kRed;
            node = grand;
            continue;
        }
        if (node == up->*far) { // inner side: rotate it to the outer side first
            node = up;
            Rotate(node, near, far, header);
            up = node->m_pParent;
        }
        up->m_nColor = SBinaryTreeNode::kBlack;
        grand->m_nColor = SBinaryTreeNode::kRed;
        Rotate(grand, far, near, header);
    }
    header->m_pLeft->m_nColor = SBinaryTreeNode::kBlack;
}

void BinaryTreeRemoveNode(SBinaryTreeNode* node, SBinaryTreeNode* header) {
    // child takes the place of the node that actually leaves its position; childParent is its
    // parent afterwards (child may be null).
    SBinaryTreeNode* child;
    SBinaryTreeNode* childParent;
    int32_t removedColor;

    if (node->m_pLeft != nullptr && node->m_pRight != nullptr) {
        // Two children: the in-order successor takes the node's place, links and colour.
        SBinaryTreeNode* successor = BinaryTreeLeftmost(node->m_pRight);
        child = successor->m_pRight;
        removedColor = successor->m_nColor;
        if (successor->m_pParent == node) {
            childParent = successor;
        } else {
            childParent = successor->m_pParent;
            childParent->m_pLeft = child;
            if (child != nullptr) child->m_pParent = childParent;
            successor->m_pRight = node->m_pRight;
            node->m_pRight->m_pParent = successor;
        }
        successor->m_pLeft = node->m_pLeft;
        node->m_pLeft->m_pParent = successor;
        ReplaceChild(node->m_pParent, node, successor, header);
        successor->m_pParent = node->m_pParent;
        successor->m_nColor = node->m_nColor;
    } else {
        child = node->m_pLeft != nullptr ? node->m_pLeft : node->m_pRight;
        childParent = node->m_pParent;
        removedColor = node->m_nColor;
        if (child != nullptr) child->m_pParent = childParent;
        ReplaceChild(node->m_pParent, node, child, header);
    }

    if (removedColor == SBinaryTreeNode::kRed) return;

    // A black node left: child carries an extra black until it can be absorbed.
    while (childParent != header && !IsRed(child)) {
        // near: the side of child under childParent; the sibling is on the far side.
        const auto [near, far] = SidesOf(child == childParent->m_pLeft);
        SBinaryTreeNode* sibling = childParent->*far;
        if (IsRed(sibling)) {
            sibling->m_nColor = SBinaryTreeNode::kBlack;
            childParent->m_nColor = SBinaryTreeNode::kRed;
            Rotate(childParent, near, far, header);
            sibling = childParent->*far;
        }
        if (!IsRed(sibling->m_pLeft) && !IsRed(sibling->m_pRight)) {
            sibling->m_nColor = SBinaryTreeNode::kRed;
            child = childParent;
            childParent = childParent->m_pParent;
            continue;
        }
        if (!IsRed(sibling->*far)) {
            (sibling->*near)->m_nColor = SBinaryTreeNode::kBlack;
            sibling->m_nColor = SBinaryTreeNode::kRed;
            Rotate(sibling, far, near, header);
            sibling = childParent->*far;
        }
        sibling->m_nColor = childParent->m_nColor;
        childParent->m_nColor = SBinaryTreeNode::kBlack;
        (sibling->*far)->m_nColor = SBinaryTreeNode::kBlack;
        Rotate(childParent, near, far, header);
        child = header->m_pLeft;
        break;
    }
    if (child != nullptr) child->m_nColor = SBinaryTreeNode::kBlack;
}
